#!/bin/bash
# Writes the manual pages of a manual source into a folder, one page per "# NAME SECTION
# "summary"" heading. The source is plain markdown: "## HEADING", paragraphs, four-space
# indented blocks shown as they are, **bold** words.
#
#   scripts/manpages.sh SOURCE.md OUTPUT-FOLDER VERSION
set -euo pipefail
source_file="$1" output="$2" version="$3"
mkdir -p "$output"
awk -v out="$output" -v version="$version" '
  function inline(text) {
    gsub(/\\/, "\\e", text)
    while (match(text, /\*\*[^*]+\*\*/)) {
      text = substr(text, 1, RSTART - 1) "\\fB" substr(text, RSTART + 2, RLENGTH - 4) "\\fR" substr(text, RSTART + RLENGTH)
    }
    if (text ~ /^[.'\'']/) text = "\\&" text
    return text
  }
  function end_block() { if (verbatim) { print ".fi" > page; verbatim = 0 } }
  /^# / {
    end_block()
    if (page != "") close(page)
    split($0, words, " ")
    name = words[2]; section = words[3]
    summary = $0; sub(/^[^"]*"/, "", summary); sub(/"$/, "", summary)
    page = out "/" name "." section
    printf ".TH %s %s \"\" \"%s %s\" \"Diary\"\n.SH NAME\n%s \\- %s\n", toupper(name), section, name, version, name, summary > page
    next
  }
  /^## / { end_block(); print ".SH " substr($0, 4) > page; next }
  /^    / {
    if (!verbatim) { print ".PP\n.nf" > page; verbatim = 1 }
    line = substr($0, 5); gsub(/\\/, "\\e", line); if (line ~ /^[.'\'']/) line = "\\&" line
    print line > page
    next
  }
  /^$/ { end_block(); next }
  { end_block(); print ".PP\n" inline($0) > page }
' "$source_file"
