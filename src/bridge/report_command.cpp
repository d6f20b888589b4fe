#include "report_command.hpp"

namespace vexamor::bridge {

Answer run_generate_pdf(ArgumentReader& /*read*/) {
    return fail("Izrada PDF izvještaja još nije dostupna.");
}

}  // namespace vexamor::bridge
