#pragma once
// The roles of the application a screen takes: HovScreenRoles<HovSoundHost,
// HovNavigationHost> holds the host's sound part as `sounds` and its navigation part as
// `navigation`, and nothing else of it. A screen is made with the application (or a
// test's fake) and keeps only the parts it names; a helper that needs fewer takes a
// smaller set, made from the screen's.
#include <cstddef>
#include <type_traits>

#include "game/logic/HovFileHost.h"
#include "game/logic/HovPictureHost.h"
#include "game/logic/HovSoundHost.h"
#include "game/logic/HovTableHost.h"
#include "game/logic/HovTipHost.h"
#include "game/screens/HovNavigationHost.h"
#include "game/screens/HovSettingsHost.h"
#include "game/screens/HovStartupHost.h"
#include "game/screens/HovTipOverlayHost.h"
#include "game/widgets/HovToolTipHost.h"

// One role's place in a set, under the role's name.
template <class Role>
struct HovScreenRole;

#define HOV_SCREEN_ROLE(Role, name)                        \
    template <>                                            \
    struct HovScreenRole<Role> {                           \
        explicit HovScreenRole(Role* role) : name(role) {} \
        Role* Part() const { return name; }                \
        Role* name;                                        \
    }

HOV_SCREEN_ROLE(HovToolTipHost, toolTips);
HOV_SCREEN_ROLE(HovSoundHost, sounds);
HOV_SCREEN_ROLE(HovTipHost, tips);
HOV_SCREEN_ROLE(HovFileHost, files);
HOV_SCREEN_ROLE(HovPictureHost, pictures);
HOV_SCREEN_ROLE(HovTableHost, table);
HOV_SCREEN_ROLE(HovNavigationHost, navigation);
HOV_SCREEN_ROLE(HovSettingsHost, settings);
HOV_SCREEN_ROLE(HovStartupHost, startup);
HOV_SCREEN_ROLE(HovTipOverlayHost, overlays);

#undef HOV_SCREEN_ROLE

template <class... Roles>
struct HovScreenRoles : HovScreenRole<Roles>... {
    template <class Role>
    static constexpr bool kHolds = (std::is_same_v<std::remove_cv_t<Role>, Roles> || ...);

    // From a host that plays every role (the application, a test's fake).
    template <class Host>
    requires(std::is_convertible_v<Host*, Roles*>&&...) HovScreenRoles(Host* host)
        : HovScreenRole<Roles>(host)... {}  // NOLINT: implicit
    template <class Host>
    requires(std::is_convertible_v<Host*, Roles*>&&...) HovScreenRoles(Host& host)
        : HovScreenRole<Roles>(&host)... {}  // NOLINT: implicit
    // From a larger set: the parts this set names.
    template <class... Others>
    HovScreenRoles(const HovScreenRoles<Others...>& others)  // NOLINT: implicit
        : HovScreenRole<Roles>(static_cast<const HovScreenRole<Roles>&>(others))... {}
    // None: a screen that has shut down holds no host.
    HovScreenRoles(std::nullptr_t) : HovScreenRole<Roles>(nullptr)... {}  // NOLINT: implicit

    // One part, where a caller takes that role alone.
    template <class Role>
    requires kHolds<Role>
    operator Role*() const {  // NOLINT: implicit
        return static_cast<const HovScreenRole<std::remove_cv_t<Role>>&>(*this).Part();
    }
    template <class Role>
    requires kHolds<Role>
    operator Role&() const {  // NOLINT: implicit
        return *static_cast<const HovScreenRole<std::remove_cv_t<Role>>&>(*this).Part();
    }
    // The set itself: `*host` hands a helper the part (or the smaller set) it takes.
    const HovScreenRoles& operator*() const { return *this; }

    bool operator==(std::nullptr_t) const {
        return ((static_cast<const HovScreenRole<Roles>&>(*this).Part() == nullptr) && ...);
    }
};
