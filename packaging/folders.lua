-- lighttpd (mod_magnet), run after the login check: serves each user's folder
-- /diary/ID/ to that user alone and every other folder under /diary/ (groups, removed
-- users, anything that is no user's id) to nobody. It reads the users file at every
-- request, so a user that diaryadmin adds is served at once, without a restart.
--
-- ORVO_USERS (setenv.add-environment) names the site's users.data: record N (112
-- bytes) is user N, with the logon as a length byte and text at byte 51 and the
-- removed flag at byte 110.

local RecordSize = 112
local LogonAt = 51
local RemovedAt = 110

-- Addresses under /diary/ that need no login, as patterns: the secret feed addresses,
-- whose token is the key (lighttpd-conf.sh leaves them out of its login rule too).
local LoginFree = {
  "^/diary/feed/" .. string.rep("[%w_%-]", 43) .. "%.ics$",
}

local function login_free(path)
  for _, pattern in ipairs(LoginFree) do
    if path:match(pattern) then return true end
  end
  return false
end

-- The logon of user id, or nil when there is no such user or it was removed.
local function logon_of(id)
  local users = io.open(lighty.r.req_env["ORVO_USERS"] or "", "rb")
  if not users then return nil end
  local record = nil
  if users:seek("set", (id - 1) * RecordSize) then record = users:read(RecordSize) end
  users:close()
  if not record or #record < RecordSize then return nil end
  if record:byte(RemovedAt + 1) ~= 0 then return nil end
  local length = record:byte(LogonAt + 1)
  if length == 0 or length > 52 then return nil end
  return record:sub(LogonAt + 2, LogonAt + 1 + length)
end

local path = lighty.r.req_attr["uri.path"] or ""
local folder = path:match("^/diary/([^/]*)/")
if not folder or login_free(path) then return 0 end

local id = folder:match("^[1-9]%d?%d?%d?%d?%d?%d?%d?%d?%d?$") and tonumber(folder)
if not id or id > 2147483647 then return 403 end
local owner = logon_of(id)
if not owner then return 403 end
if lighty.r.req_env["REMOTE_USER"] == owner then return 0 end
-- Somebody else: ask for the owner's login.
lighty.r.resp_header["WWW-Authenticate"] = 'Basic realm="Diary", charset="UTF-8"'
return 401
