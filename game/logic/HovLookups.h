#pragma once
// Pictures and fonts that several classes draw with but one class owns and loads.
// Until their owners fill them they stay null: nothing is drawn and no name is trimmed.
namespace Tamo {
class Image;
class ImageFont;
}  // namespace Tamo

namespace HovLookups {

inline constexpr int kPortraitCount = 20;
inline constexpr int kTrophyCount = 4;

// The seats' portraits (index 0..19), filled by the seat loader.
extern Tamo::Image* portraits[kPortraitCount];
// The completion trophies (index 2 (k - 1) + opponent group), filled by the awards
// loader.
extern Tamo::Image* trophies[kTrophyCount];
// The seats' name plate, filled by the seat loader.
extern Tamo::Image* namePlate;
// The seats' name font: profile names are trimmed to 62 pixels in it once it exists.
extern Tamo::ImageFont* seatNameFont;

// The portraits in the small size the options screen's profile line shows.
extern Tamo::Image* smallPortraits[kPortraitCount];

Tamo::Image* Portrait(int index);
Tamo::Image* Trophy(int index);
Tamo::Image* SmallPortrait(int index);

}  // namespace HovLookups
