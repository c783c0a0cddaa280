// pugixml's implementation, compiled with the options of xml.hpp (the file is kept as Debian ships
// it).
#include "xml.hpp"

#include "../../third_party/pugixml/pugixml.cpp"
