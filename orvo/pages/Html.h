// The one place where outside values become HTML: as text between tags, as an attribute
// value, as an argument of a URL, as the content of a form's text field. Every piece of
// markup the program builds takes its values through one of these.
#pragma once

#include <string>
#include <string_view>

// An outside value as page text, between tags or in a template's placeholder (which may
// stand in an attribute): "&", "<", ">", '"' and "'" become entities, the exact text
// "<BR>" (a typed line break) stays a line break.
std::string PageText(const std::string& outsideValue);
// The same appended to text.
void AppendPageText(std::string& text, std::string_view outsideValue);
// An outside value as the value of an attribute the program writes itself: entities for
// all five markup characters, "<BR>" included, so no value can end the attribute.
std::string HtmlAttribute(std::string_view outsideValue);
// An outside value as one argument of a URL's query: every byte but letters, digits,
// "-", ".", "_", "~" and "," percent-encoded. The result needs no further escaping in
// an attribute.
std::string UrlArgument(const std::string& outsideValue);
// An outside value as the content of a form's text field: every character as typed
// (entities for "&", "<", ">", '"', "'"), and each "<BR>" (the decoder's mark of a
// typed line break; the store's line ends are not read back) as a line break, which
// the browser sends back as the same "<BR>" CR LF that is stored.
std::string FormFieldText(const std::string& outsideValue);
