#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation {

Presentation present(const Form& /*form*/, std::string_view /*command*/,
                     const nlohmann::ordered_json& /*record*/, Language /*language*/) {
    return {};
}

nlohmann::ordered_json to_json(const Presentation& /*presentation*/) {
    return nlohmann::ordered_json::object();
}

}  // namespace vexamor::presentation
