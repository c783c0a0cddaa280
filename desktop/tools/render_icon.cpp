// Build-time tool: renders the SVG icon to a square PNG of the given size.
// Usage: render_icon <input.svg> <size> <output.png>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: render_icon <input.svg> <size> <output.png>\n";
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
  if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, argv[3], "png", &error, nullptr)) {
    std::cerr << "render_icon: " << (error ? error->message : "cannot render") << "\n";
    if (error) g_error_free(error);
    if (pixbuf) g_object_unref(pixbuf);
    return 1;
  }
  g_object_unref(pixbuf);
  return 0;
}
