/*
 * Turns each setter or ping call on the probe into a line of text in call order, and registers
 * those operations by name through reflection.
 */
#include "tests/platform/ui/UiTestSupport.h"

#include <sstream>

#include "platform/scene/Reflection.h"

namespace aloft {

namespace {
template <typename T>
std::string Call(const char* op, const T& v) {
    std::ostringstream s;
    // Default stream precision keeps six significant digits, so 1.0f gives "SetFloat(1)";
    // boolalpha makes true read "SetBool(true)", not "SetBool(1)".
    s << std::boolalpha << op << "(" << v << ")";
    return s.str();
}
}  // namespace

void UiTestProbe::SetShare(float v) {
    calls.push_back(Call("SetShare", v));
}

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
    ALOFT_COMPUTED(r, calls);
    ALOFT_OPERATION(r, SetFloat);
    ALOFT_OPERATION(r, SetInt);
    ALOFT_OPERATION(r, SetBool);
    ALOFT_OPERATION(r, SetName);
    ALOFT_OPERATION(r, Ping);
    // The bounds exist only in this registration: SetShare called directly with 0.7 still records
    // "SetShare(0.7)".
    ALOFT_OPERATION(r, SetShare).Range(0, 0.5);
}

ALOFT_COMPONENT(UiTestProbe)

}  // namespace aloft
