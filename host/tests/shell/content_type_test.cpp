/*
 * Checks which content type a request path gets, from a list of path and type pairs; the path is
 * printed when a pair fails.
 */
#include "shell/content_type.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(ContentType, ByExtensionOfTheRequestPath) {
  struct Case {
    std::string_view path, type;
  };
  // The last extension decides: index-CSNu57Zd.js.map is JSON, not JavaScript. Case is ignored, as
  // .SVG and .JpEg show. A dot in a folder name (/assets.dir/no-extension) gives the file no
  // extension. An unknown extension, a name like .hidden or an empty path is no error and falls
  // back to application/octet-stream.
  for (auto [path, type] : {Case{"/index.html", "text/html; charset=utf-8"},
                            Case{"/assets/index-CSNu57Zd.js", "text/javascript; charset=utf-8"},
                            Case{"/assets/index-CSNu57Zd.js.map", "application/json"},
                            Case{"/assets/index-a1.css", "text/css; charset=utf-8"},
                            Case{"/assets/KaTeX_Main-Regular-B22Nviop.woff2", "font/woff2"},
                            Case{"/assets/KaTeX_Main-Regular-Dr94JaBh.woff", "font/woff"},
                            Case{"/assets/KaTeX_Main-Regular-ypZvNtVU.ttf", "font/ttf"},
                            Case{"/assets/logo.SVG", "image/svg+xml"},
                            Case{"/assets/photo.JpEg", "image/jpeg"},
                            Case{"/assets/no-extension", "application/octet-stream"},
                            Case{"/assets.dir/no-extension", "application/octet-stream"},
                            Case{"/.hidden", "application/octet-stream"},
                            Case{"/archive.tar.gz", "application/octet-stream"},
                            Case{"", "application/octet-stream"}}) {
    EXPECT_EQ(content_type_for(path), type) << path;
  }
}

}  // namespace
}  // namespace veldrane::shell
