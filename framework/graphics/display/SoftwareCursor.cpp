// The software cursor of the display device: drawn on the frame being presented,
// and between frames moved directly on the screen surface by the cursor thread.
// Two 64 x 64 areas do the work: the old area keeps the picture under the drawn
// cursor, the new area composes background and cursor before one blit puts them
// on the screen, so a move never shows the bare background where a cursor stays.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/display/DDImage.h"
#include "framework/graphics/display/DDInterface.h"

namespace Tamo {

namespace {

namespace Dd = Platform::Display;

Rect Moved(const Rect& r, int dx, int dy) {
    return Rect(r.x + dx, r.y + dy, r.width, r.height);
}

bool IsEmpty(const Rect& r) {
    return r.width <= 0 || r.height <= 0;
}

}  // namespace

Rect DDInterface::CursorRect(int x, int y, bool screen) const {
    if (screen) {
        if (IsScaled() && drawWidth > 0 && drawHeight > 0) {
            x = presentationRect.x + x * presentationRect.width / drawWidth;
            y = presentationRect.y + y * presentationRect.height / drawHeight;
        }
        if (windowed) {
            x += clientOrigin.x;
            y += clientOrigin.y;
        }
    }
    return Rect(x - cursorAreaWidth / 2, y - cursorAreaHeight / 2, cursorAreaWidth,
                cursorAreaHeight);
}

Rect DDInterface::CursorClip(bool screen) const {
    if (!screen)
        return Rect(0, 0, drawWidth, drawHeight);
    Rect clip = presentationRect;
    if (windowed)
        clip = Moved(clip, clientOrigin.x, clientOrigin.y);
    return clip;
}

bool DDInterface::UseCursorImage(Image* image) {
    CriticalSectionGuard guard(lock);
    if (image == cursorImage)
        return false;
    cursorImage = image;
    return true;
}

void DDInterface::PlaceCursor(int x, int y) {
    cursorX = x;
    cursorY = y;
    // A running presentation draws the cursor at the stored position itself.
    if (presenting)
        return;
    CriticalSectionGuard guard(lock);
    if (cursorOnScreen) {
        RepaintCursorAt(primarySurface, x, y);
        return;
    }
    drawnCursorX = x;
    drawnCursorY = y;
    PaintCursor(primarySurface, true);
}

DDInterface::Result DDInterface::CursorBlit(Surface* target, const Rect& to, Surface* from,
                                            const Rect& part) {
    Dd::Rect toRect = ToDisplayRect(to);
    Dd::Rect fromRect = ToDisplayRect(part);
    Result result = target->Blt(&toRect, from, &fromRect, Dd::DDBLT_WAIT, nullptr);
    if (cursorWriteObserver && target != oldCursorArea && target != newCursorArea)
        cursorWriteObserver(target);
    return result;
}

void DDInterface::DrawCursorImage(Image* destination, int x, int y) {
    if (destination == nullptr || cursorImage == nullptr)
        return;
    Graphics g(destination);
    g.DrawImage(cursorImage, x + (cursorAreaWidth - cursorImage->Width()) / 2,
                y + (cursorAreaHeight - cursorImage->Height()) / 2);
}

bool DDInterface::SaveUnderCursor(Surface* area, Surface* target, Rect& screenPart,
                                  Rect& areaPart) {
    if (Dd::Succeeded(CursorBlit(area, areaPart, target, screenPart)))
        return true;
    // Part of the cursor lies past the screen's edge: save only what is on it.
    Dd::SurfaceDesc desc;
    primarySurface->GetSurfaceDesc(&desc);
    Rect clipped = Rect::OverlapRect(
        screenPart, Rect(0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height)));
    areaPart = Rect(areaPart.x + clipped.x - screenPart.x, areaPart.y + clipped.y - screenPart.y,
                    clipped.width, clipped.height);
    screenPart = clipped;
    if (IsEmpty(clipped))
        return false;
    return Dd::Succeeded(CursorBlit(area, areaPart, target, screenPart));
}

void DDInterface::PaintCursor(Surface* target, bool screenCoordinates) {
    if (cursorImage == nullptr || primarySurface == nullptr || target == nullptr ||
        oldCursorArea == nullptr) {
        cursorOnScreen = false;
        return;
    }
    Rect cursor = CursorRect(drawnCursorX, drawnCursorY, screenCoordinates);
    Rect visible = Rect::OverlapRect(cursor, CursorClip(screenCoordinates));
    Rect areaPart(visible.x - cursor.x, visible.y - cursor.y, visible.width, visible.height);
    cursorOnScreen = !IsEmpty(visible) && SaveUnderCursor(oldCursorArea, target, visible, areaPart);
    // What could not be saved could not be erased: such a cursor is not drawn.
    if (!cursorOnScreen)
        return;
    savedTargetRect = visible;
    savedAreaRect = areaPart;

    if (target == drawSurface && !is3D && screenImage != nullptr) {
        DrawCursorImage(screenImage, cursor.x, cursor.y);
        if (cursorWriteObserver)
            cursorWriteObserver(target);
        return;
    }
    CursorBlit(newCursorArea, areaPart, oldCursorArea, areaPart);
    DrawCursorImage(newCursorImage, 0, 0);
    CursorBlit(target, visible, newCursorArea, areaPart);
}

void DDInterface::EraseCursor(Surface* target) {
    if (!cursorOnScreen || primarySurface == nullptr || target == nullptr)
        return;
    // Exactly what the last save took goes back.
    CursorBlit(target, savedTargetRect, oldCursorArea, savedAreaRect);
    cursorOnScreen = false;
}

void DDInterface::RepaintCursorAt(Surface* target, int x, int y) {
    if (cursorImage == nullptr || primarySurface == nullptr || target == nullptr) {
        cursorOnScreen = false;
        return;
    }
    Rect oldCursor = CursorRect(drawnCursorX, drawnCursorY, true);
    Rect newCursor = CursorRect(x, y, true);
    // The old place as it was saved (already clipped to the screen).
    Rect oldPart = savedTargetRect;
    Rect oldArea = savedAreaRect;
    Rect newPart = Rect::OverlapRect(newCursor, CursorClip(true));
    Rect newArea(newPart.x - newCursor.x, newPart.y - newCursor.y, newPart.width, newPart.height);

    bool saved = !IsEmpty(newPart) && SaveUnderCursor(newCursorArea, target, newPart, newArea);
    if (!saved) {
        // The new place cannot be saved: take the old cursor away and let the next
        // paint start afresh.
        CursorBlit(target, oldPart, oldCursorArea, oldArea);
        cursorOnScreen = false;
        drawnCursorX = x;
        drawnCursorY = y;
        return;
    }

    int dx = newCursor.x - oldCursor.x;
    int dy = newCursor.y - oldCursor.y;
    // Where the old area lies inside the new one.
    Rect overlap = Rect::OverlapRect(Rect(-dx, -dy, cursorAreaWidth, cursorAreaHeight),
                                     Rect(0, 0, cursorAreaWidth, cursorAreaHeight));
    if (!IsEmpty(overlap)) {
        // The screen there shows the old cursor, not the background: take the
        // background from the old save, and put the new cursor into the old area so
        // that restoring the old place already shows it where the two meet.
        CursorBlit(newCursorArea, overlap, oldCursorArea, Moved(overlap, dx, dy));
        DrawCursorImage(oldCursorImage, dx, dy);
    }
    CursorBlit(target, oldPart, oldCursorArea, oldArea);
    Rect whole(0, 0, cursorAreaWidth, cursorAreaHeight);
    CursorBlit(oldCursorArea, whole, newCursorArea, whole);
    DrawCursorImage(newCursorImage, 0, 0);
    CursorBlit(target, newPart, newCursorArea, newArea);
    savedTargetRect = newPart;
    savedAreaRect = newArea;
    cursorOnScreen = true;
    drawnCursorX = x;
    drawnCursorY = y;
}

}  // namespace Tamo
