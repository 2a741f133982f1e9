#pragma once
// The application's side of the HTTP client's demo stream: registered while the
// application exists.

namespace Tamo {

class TamoAppBase;

void RegisterHttpDemoHost(TamoAppBase* app);
void UnregisterHttpDemoHost(TamoAppBase* app);

}  // namespace Tamo
