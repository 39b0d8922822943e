#include "tests/platform/ui/UiTestSupport.h"

#include <sstream>

#include "platform/scene/Reflection.h"

namespace aloft {

namespace {
template <typename T>
std::string Call(const char* op, const T& v) {
    std::ostringstream s;
    s << std::boolalpha << op << "(" << v << ")";
    return s.str();
}
}  // namespace

void UiTestProbe::SetFloat(float v) {
    calls.push_back(Call("SetFloat", v));
}
void UiTestProbe::SetInt(int v) {
    calls.push_back(Call("SetInt", v));
}
void UiTestProbe::SetBool(bool v) {
    calls.push_back(Call("SetBool", v));
}
void UiTestProbe::SetName(std::string v) {
    calls.push_back(Call("SetName", v));
}
void UiTestProbe::Ping() {
    calls.push_back("Ping()");
}

void UiTestProbe::Reflect(Reflection<UiTestProbe>& r) {
    r.State("calls", &UiTestProbe::calls)
        .Operation("SetFloat", &UiTestProbe::SetFloat)
        .Operation("SetInt", &UiTestProbe::SetInt)
        .Operation("SetBool", &UiTestProbe::SetBool)
        .Operation("SetName", &UiTestProbe::SetName)
        .Operation("Ping", &UiTestProbe::Ping);
}

ALOFT_COMPONENT(UiTestProbe)

}  // namespace aloft
