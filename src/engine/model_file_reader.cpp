// The glTF reader's own code, compiled into the engine from the system's header, so a released
// program needs no shared reader library (nor the image library that one carries). The engine
// decodes a model's pictures itself (model3d.cpp hands the reader its own image loader) and
// never writes models, so the reader's image loading and writing are left out; every file that
// includes the header sees the same settings (the engine's compile definitions).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
