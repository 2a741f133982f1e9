#pragma once

namespace Tamo {

// Anything that the application's ScheduleDeletion may delete. It lives here, not
// with the application, because the widget tree derives from it and must not
// depend on the application library.
class DeletableObject {
public:
    virtual ~DeletableObject() = default;
};

}  // namespace Tamo
