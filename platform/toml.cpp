// The toml++ library, compiled once for every user of its header.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
