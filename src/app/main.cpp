#include "app/build_settings.hpp"
#include "app/start_up.hpp"

int main() { return veltrane::RunProgram(veltrane::BuildSettings()); }
