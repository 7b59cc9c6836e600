// The files the page is made of, built into the tool: three.js and its
// orbit controls (from Debian's libjs-three, found by the build), and the
// page's own template and script (tool/view/page.html, viewer.js).
#pragma once

#include <string_view>

std::string_view view_three_js();
std::string_view view_orbit_controls_js();
std::string_view view_page_template();
std::string_view view_viewer_js();
// three.js's revision, as its file gives it ("111"); "" when it names none.
std::string_view view_three_revision();
