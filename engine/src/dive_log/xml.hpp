// The XML parser the log readers use: pugixml, built with the engine (see
// engine/third_party/pugixml/README.md). Every source that parses XML includes this header, never
// pugixml.hpp directly, so that all of them see the same options.
#pragma once

#ifndef PUGIXML_NO_XPATH
#define PUGIXML_NO_XPATH
#endif
#ifndef PUGIXML_NO_EXCEPTIONS
#define PUGIXML_NO_EXCEPTIONS
#endif

#include "../../third_party/pugixml/pugixml.hpp"
