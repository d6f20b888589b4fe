// vexamor: the desktop application.
#include "vexamor/shell/shell.hpp"

int main() { return vexamor::shell::run_application(); }
