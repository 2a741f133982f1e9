#pragma once
// The one lock around an image font's text drawing. Image fonts share a fixed pool
// of glyph records and 256 order queues, so two texts are never laid out at once.
// Taken before the display lock: rebuilding a scaled glyph layer makes a memory
// image, which joins the application's live set under the display lock. Code that
// holds the display lock (presentation, cursor, purge) never draws image-font text.
#include <mutex>

namespace Tamo {

// Re-entrant: a glyph draw may reach code that draws text again.
std::recursive_mutex& FontRenderLock();

}  // namespace Tamo
