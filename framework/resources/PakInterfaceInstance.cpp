// The process-wide archive interface. It has a file of its own so that only a
// program that names gPakInterface creates and publishes it: a program or test that
// uses the archive code alone starts with nothing published.
#include "framework/resources/PakInterface.h"

namespace Tamo {

// Never deleted: files may be read through it until the very end of the process.
PakInterface* gPakInterface = new PakInterface;

}  // namespace Tamo
