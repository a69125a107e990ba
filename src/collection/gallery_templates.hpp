// The gallery site's pages, style and script as data: templates with {{NAME}} placeholders that
// the site writer fills with escaped text (gallery_site.cpp). Nothing here depends on a server:
// every link is relative, the search runs on the page, and the pages work from file:// (only the
// web player needs a server: browsers load no modules from file://).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vgaintro::collection {

extern const std::string_view kIndexTemplate;
extern const std::string_view kCardTemplate;
extern const std::string_view kIntroTemplate;
extern const std::string_view kPlayerTemplate;    // the click-to-play script of an intro page
extern const std::string_view kNoPlayerTemplate;  // the note when the player is left out
extern const std::string_view kStyleSheet;        // gallery.css
extern const std::string_view kIndexScript;       // gallery.js

// `text` with each {{NAME}} replaced by its value (values are inserted as they are).
std::string fill_template(std::string_view text,
                          const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace vgaintro::collection
