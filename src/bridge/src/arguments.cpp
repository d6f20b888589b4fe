#include "vexamor/bridge/arguments.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;

// What was received, for messages: the value itself for scalars, the kind for the rest.
std::string received(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "tekst";
    case Json::value_t::array: return "niz";
    case Json::value_t::object: return "objekt";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.dump();
    default: return "nepoznata vrijednost";
    }
}

std::string expected(std::string_view what, const Json& value) {
    return "očekuje se " + std::string(what) + ", primljeno: " + received(value);
}

bool is_count(const Json& value) {
    if (value.is_number_unsigned()) return true;
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// Reads one array of numbers or counts; `where` names the array inside the argument.
template <class Element>
Result<std::vector<Element>> read_array(const Json& array, std::string_view where) {
    const std::string prefix = where.empty() ? std::string() : std::string(where) + ": ";
    constexpr bool counts = std::is_same_v<Element, std::uint64_t>;
    if (!array.is_array()) {
        return fail(prefix + expected(counts ? "niz cijelih brojeva" : "niz brojeva", array));
    }
    std::vector<Element> elements;
    elements.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Json& element = array[i];
        const std::string position = prefix + "element " + std::to_string(i) + ": ";
        if constexpr (counts) {
            if (!is_count(element)) {
                return fail(position + expected("nenegativan cijeli broj", element));
            }
            elements.push_back(element.get<std::uint64_t>());
        } else {
            if (!element.is_number()) return fail(position + expected("broj", element));
            elements.push_back(element.get<double>());
        }
    }
    return elements;
}

constexpr std::string_view data_keys[] = {"concentrations", "total_organisms", "dead_organisms"};

Result<engine::ExperimentData> read_experiment_data(const Json& value) {
    std::vector<const Json*> fields;
    if (value.is_object()) {
        for (const std::string_view key : data_keys) {
            const auto member = value.find(key);
            if (member == value.end()) return fail("nedostaje ključ '" + std::string(key) + "'");
            fields.push_back(&*member);
        }
    } else if (value.is_array() && value.size() == 3) {
        for (const Json& field : value) fields.push_back(&field);
    } else {
        return fail(expected("objekt s ključevima concentrations, total_organisms, "
                             "dead_organisms ili niz od tri niza",
                             value));
    }
    const auto name = [](std::size_t i) { return "'" + std::string(data_keys[i]) + "'"; };
    auto concentrations = read_array<double>(*fields[0], name(0));
    if (!concentrations) return concentrations.failure();
    auto totals = read_array<std::uint64_t>(*fields[1], name(1));
    if (!totals) return totals.failure();
    auto dead = read_array<std::uint64_t>(*fields[2], name(2));
    if (!dead) return dead.failure();
    return engine::ExperimentData{std::move(concentrations).value(), std::move(totals).value(),
                                  std::move(dead).value()};
}

Result<engine::VesselObservation> read_vessel(const Json& value) {
    if (!value.is_object())
        return fail(expected("objekt {\"concentration\", \"vessel\", \"exposed\", \"affected\"}", value));
    for (const std::string_view key : {"concentration", "vessel", "exposed", "affected"})
        if (!value.contains(key)) return fail("nedostaje ključ '" + std::string(key) + "'");
    engine::VesselObservation vessel;
    const Json& concentration = value.at("concentration");
    if (!concentration.is_number()) return fail("'concentration': " + expected("broj", concentration));
    vessel.concentration = concentration.get<double>();
    const Json& name = value.at("vessel");
    if (name.is_string()) vessel.vessel = name.get<std::string>();
    else if (name.is_number()) vessel.vessel = name.dump();  // "1", "2", ... as labs number them
    else return fail("'vessel': " + expected("tekst", name));
    const Json& exposed = value.at("exposed");
    if (!is_count(exposed)) return fail("'exposed': " + expected("nenegativan cijeli broj", exposed));
    vessel.exposed = exposed.get<std::uint64_t>();
    auto affected = read_array<std::uint64_t>(value.at("affected"), "'affected'");
    if (!affected) return affected.failure();
    vessel.affected = std::move(affected).value();
    return vessel;
}

Result<engine::Observations> read_observations(const Json& value) {
    if (!value.is_object())
        return fail(expected("objekt s ključevima times, endpoint, groups", value));
    for (const std::string_view key : {"times", "endpoint", "groups"})
        if (!value.contains(key)) return fail("nedostaje ključ '" + std::string(key) + "'");
    engine::Observations observations;
    auto times = read_array<double>(value.at("times"), "'times'");
    if (!times) return times.failure();
    observations.times = std::move(times).value();
    const Json& endpoint = value.at("endpoint");
    if (endpoint == "mortality") observations.endpoint = engine::Endpoint::mortality;
    else if (endpoint == "immobilisation") observations.endpoint = engine::Endpoint::immobilisation;
    else return fail("'endpoint': " + expected("\"mortality\" ili \"immobilisation\"", endpoint));
    const Json& groups = value.at("groups");
    if (!groups.is_array()) return fail("'groups': " + expected("niz posuda", groups));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto vessel = read_vessel(groups[i]);
        if (!vessel) return fail("'groups': element " + std::to_string(i) + ": " + vessel.message());
        observations.groups.push_back(std::move(vessel).value());
    }
    return observations;
}

}  // namespace

ArgumentReader::ArgumentReader(std::string_view command, const nlohmann::ordered_json& arguments)
    : command_(command), arguments_(arguments) {}

void ArgumentReader::fail_key(std::string_view key, std::string_view reason) {
    failure_ = std::string(command_) + ": argument '" + std::string(key) + "': " + std::string(reason);
}

const nlohmann::ordered_json* ArgumentReader::optional(std::string_view key) {
    if (failure_) return nullptr;
    if (!arguments_.is_object()) {
        fail_key(key, "argumenti moraju biti JSON objekt, primljeno: " + received(arguments_));
        return nullptr;
    }
    const auto member = arguments_.find(key);
    if (member == arguments_.end() || member->is_null()) return nullptr;
    return &*member;
}

const nlohmann::ordered_json* ArgumentReader::required(std::string_view key) {
    if (failure_) return nullptr;
    if (!arguments_.is_object()) {
        fail_key(key, "argumenti moraju biti JSON objekt, primljeno: " + received(arguments_));
        return nullptr;
    }
    const auto member = arguments_.find(key);
    if (member == arguments_.end()) {
        fail_key(key, "nedostaje ključ");
        return nullptr;
    }
    return &*member;
}

bool ArgumentReader::present(std::string_view key) const {
    if (!arguments_.is_object()) return false;
    const auto member = arguments_.find(key);
    return member != arguments_.end() && !member->is_null();
}

std::string ArgumentReader::text(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    if (!value->is_string()) {
        fail_key(key, expected("tekst", *value));
        return {};
    }
    return value->get<std::string>();
}

bool ArgumentReader::yes_no(std::string_view key) {
    const Json* value = required(key);
    if (!value) return false;
    if (!value->is_boolean()) {
        fail_key(key, expected("true ili false", *value));
        return false;
    }
    return value->get<bool>();
}

double ArgumentReader::number(std::string_view key) {
    const Json* value = required(key);
    if (!value) return 0.0;
    if (!value->is_number()) {
        fail_key(key, expected("broj", *value));
        return 0.0;
    }
    return value->get<double>();
}

std::vector<double> ArgumentReader::number_list(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    auto list = read_array<double>(*value, "");
    if (!list) {
        fail_key(key, list.message());
        return {};
    }
    return std::move(list).value();
}

std::vector<std::uint64_t> ArgumentReader::count_list(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    auto list = read_array<std::uint64_t>(*value, "");
    if (!list) {
        fail_key(key, list.message());
        return {};
    }
    return std::move(list).value();
}

engine::ExperimentData ArgumentReader::experiment_data(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    auto data = read_experiment_data(*value);
    if (!data) {
        fail_key(key, data.message());
        return {};
    }
    return std::move(data).value();
}

nlohmann::ordered_json ArgumentReader::any_json(std::string_view key) {
    const Json* value = required(key);
    return value ? *value : Json();
}

std::optional<double> ArgumentReader::optional_number(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_number()) {
        fail_key(key, expected("broj ili null", *value));
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<std::string> ArgumentReader::optional_text(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        fail_key(key, expected("tekst ili null", *value));
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<bool> ArgumentReader::optional_yes_no(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        fail_key(key, expected("true, false ili null", *value));
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::uint64_t> ArgumentReader::optional_count(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!is_count(*value)) {
        fail_key(key, expected("nenegativan cijeli broj ili null", *value));
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

std::optional<std::vector<std::optional<double>>> ArgumentReader::optional_number_list(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_array()) {
        fail_key(key, expected("niz brojeva ili null", *value));
        return std::nullopt;
    }
    std::vector<std::optional<double>> elements;
    elements.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        if (element.is_null()) {
            elements.emplace_back();
            continue;
        }
        if (!element.is_number()) {
            fail_key(key, "element " + std::to_string(i) + ": " + expected("broj ili null", element));
            return std::nullopt;
        }
        elements.emplace_back(element.get<double>());
    }
    return elements;
}

std::optional<engine::ControlGroup> ArgumentReader::optional_control(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_object()) {
        fail_key(key, expected("objekt {\"total\": broj, \"dead\": broj} ili null", *value));
        return std::nullopt;
    }
    engine::ControlGroup control;
    for (const auto& [name, target] : {std::pair{"total", &control.total}, {"dead", &control.dead}}) {
        const auto member = value->find(name);
        if (member == value->end()) {
            fail_key(key, "nedostaje ključ '" + std::string(name) + "'");
            return std::nullopt;
        }
        if (!is_count(*member)) {
            fail_key(key, "'" + std::string(name) + "': " +
                              expected("nenegativan cijeli broj", *member));
            return std::nullopt;
        }
        *target = member->get<std::uint64_t>();
    }
    if (control.total == 0) {
        fail_key(key, "kontrolna skupina mora imati barem jedan organizam");
        return std::nullopt;
    }
    if (control.dead > control.total) {
        fail_key(key, "broj uginulih veći je od ukupnog broja organizama");
        return std::nullopt;
    }
    return control;
}

std::optional<engine::Observations> ArgumentReader::optional_observations(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    auto observations = read_observations(*value);
    if (!observations) {
        fail_key(key, observations.message());
        return std::nullopt;
    }
    return std::move(observations).value();
}

}  // namespace vexamor::bridge
