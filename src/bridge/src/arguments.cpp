/*
 * Reads typed values out of a command's JSON arguments and turns every mismatch into a message in
 * the call's language. ArgumentReader keeps the first failure, and once one is set, required() and
 * optional() answer null. Later reads therefore return empty defaults, and the caller checks ok()
 * once after a run of reads. Messages take the shape "<command>: argument '<key>': <reason>", with
 * nested positions such as "element 2: " or a quoted field name placed before the reason. The
 * helpers in the anonymous namespace check arrays of numbers or counts, three-group experiment
 * data, replicate vessels and observation series, and the reader's methods wrap them and record
 * their failures under the key.
 */
#include "vexamor/bridge/arguments.hpp"

namespace vexamor::bridge {

namespace {

using Json = nlohmann::ordered_json;
using presentation::Language;

// Catalogue text as an owned string, for building messages.
std::string said(std::string_view id, Language language) { return std::string(presentation::text(id, language)); }

// What was received, for messages: the value itself for scalars, the kind for the rest.
std::string received(const Json& value, Language language) {
    // Text and containers are named only by their kind, so a long string or array never lands in a
    // message; numbers and booleans are shown as written, so -3 shows as "-3".
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return said("arguments.received.text", language);
    case Json::value_t::array: return said("arguments.received.array", language);
    case Json::value_t::object: return said("arguments.received.object", language);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return value.dump();
    default: return said("arguments.received.unknown", language);
    }
}

// "expected <kind>, received: <what came>"; `kind` is the catalogue id of what was expected.
std::string expected(std::string_view kind, const Json& value, Language language) {
    return presentation::text("arguments.expected",
                              {{"what", said(kind, language)}, {"received", received(value, language)}}, language);
}

std::string missing_key(std::string_view key, Language language) {
    return presentation::text("arguments.missing_named_key", {{"key", std::string(key)}}, language);
}

// A count is a non-negative integer: unsigned values always pass and signed ones only from 0,
// while floats such as 3.0 fail because they are not integer-typed JSON.
bool is_count(const Json& value) {
    if (value.is_number_unsigned()) return true;
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// Reads one array of numbers or counts; `where` names the array inside the argument.
template <class Element>
Result<std::vector<Element>> read_array(const Json& array, std::string_view where, Language language) {
    // The prefix names the array for nested reads; top-level lists pass an empty `where` because
    // fail_key already names the key.
    const std::string prefix = where.empty() ? std::string() : std::string(where) + ": ";
    // The element type chooses the check: uint64 reads counts, and any other type reads numbers.
    constexpr bool counts = std::is_same_v<Element, std::uint64_t>;
    if (!array.is_array()) {
        return fail(prefix + expected(counts ? "arguments.kind.counts" : "arguments.kind.numbers", array, language));
    }
    std::vector<Element> elements;
    elements.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        const Json& element = array[i];
        // Positions count from zero, so a bad third value in dead_organisms reads
        // "'dead_organisms': element 2: ...".
        const std::string position = prefix + "element " + std::to_string(i) + ": ";
        if constexpr (counts) {
            if (!is_count(element)) {
                return fail(position + expected("arguments.kind.count", element, language));
            }
            elements.push_back(element.get<std::uint64_t>());
        } else {
            if (!element.is_number()) return fail(position + expected("arguments.kind.number", element, language));
            // Integer JSON values pass as numbers and are converted to double.
            elements.push_back(element.get<double>());
        }
    }
    // An empty array passes and yields an empty vector.
    return elements;
}

// The order matters: the array form of the data is read by position in this order, and the names
// in messages are looked up by the same index.
constexpr std::string_view data_keys[] = {"concentrations", "total_organisms", "dead_organisms"};

// Accepts an object holding all three keys, with any extra keys ignored, or an array of exactly
// three entries in data_keys order; the lengths of the three arrays are not compared here.
Result<engine::ExperimentData> read_experiment_data(const Json& value, Language language) {
    std::vector<const Json*> fields;
    if (value.is_object()) {
        for (const std::string_view key : data_keys) {
            const auto member = value.find(key);
            // Keys are checked in data_keys order, so when several are missing only the first
            // missing one is reported.
            if (member == value.end()) return fail(missing_key(key, language));
            fields.push_back(&*member);
        }
    } else if (value.is_array() && value.size() == 3) {
        for (const Json& field : value) fields.push_back(&field);
    } else {
        return fail(expected("arguments.kind.data", value, language));
    }
    // Names are quoted even for the array form, so a bad second entry is reported as
    // 'total_organisms'.
    const auto name = [](std::size_t i) { return "'" + std::string(data_keys[i]) + "'"; };
    auto concentrations = read_array<double>(*fields[0], name(0), language);
    if (!concentrations) return concentrations.failure();
    auto totals = read_array<std::uint64_t>(*fields[1], name(1), language);
    if (!totals) return totals.failure();
    auto dead = read_array<std::uint64_t>(*fields[2], name(2), language);
    if (!dead) return dead.failure();
    // Each array is read only after the previous one passed, so at most one bad array is reported.
    return engine::ExperimentData{std::move(concentrations).value(), std::move(totals).value(),
                                  std::move(dead).value()};
}

// All four keys must be present before any one of them is typed, so a missing key is reported
// ahead of a wrongly typed one; a null value counts as present and then fails its type check.
Result<engine::VesselObservation> read_vessel(const Json& value, Language language) {
    if (!value.is_object()) return fail(expected("arguments.kind.vessel", value, language));
    for (const std::string_view key : {"concentration", "vessel", "exposed", "affected"})
        if (!value.contains(key)) return fail(missing_key(key, language));
    engine::VesselObservation vessel;
    const Json& concentration = value.at("concentration");
    if (!concentration.is_number())
        return fail("'concentration': " + expected("arguments.kind.number", concentration, language));
    vessel.concentration = concentration.get<double>();
    const Json& name = value.at("vessel");
    // A fractional label also keeps its JSON spelling, so 2.5 becomes "2.5".
    if (name.is_string()) vessel.vessel = name.get<std::string>();
    else if (name.is_number()) vessel.vessel = name.dump();  // "1", "2", ... as labs number them
    else return fail("'vessel': " + expected("arguments.kind.text", name, language));
    const Json& exposed = value.at("exposed");
    if (!is_count(exposed)) return fail("'exposed': " + expected("arguments.kind.count", exposed, language));
    vessel.exposed = exposed.get<std::uint64_t>();
    // `affected` must be an array of counts; its length is not compared with `times` here.
    auto affected = read_array<std::uint64_t>(value.at("affected"), "'affected'", language);
    if (!affected) return affected.failure();
    vessel.affected = std::move(affected).value();
    return vessel;
}

// The series must give its times, its endpoint and its vessels, and the endpoint must match one of
// the two spellings exactly.
Result<engine::Observations> read_observations(const Json& value, Language language) {
    if (!value.is_object()) return fail(expected("arguments.kind.observations", value, language));
    for (const std::string_view key : {"times", "endpoint", "groups"})
        if (!value.contains(key)) return fail(missing_key(key, language));
    engine::Observations observations;
    auto times = read_array<double>(value.at("times"), "'times'", language);
    if (!times) return times.failure();
    observations.times = std::move(times).value();
    const Json& endpoint = value.at("endpoint");
    // Comparing JSON with a string literal is false for any non-string value, so a number or a
    // different spelling falls through to the endpoint message.
    if (endpoint == "mortality") observations.endpoint = engine::Endpoint::mortality;
    else if (endpoint == "immobilisation") observations.endpoint = engine::Endpoint::immobilisation;
    else return fail("'endpoint': " + expected("arguments.kind.endpoint", endpoint, language));
    const Json& groups = value.at("groups");
    if (!groups.is_array()) return fail("'groups': " + expected("arguments.kind.vessels", groups, language));
    // An empty group list is accepted, and each vessel's failure is prefixed with its index within
    // 'groups'.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto vessel = read_vessel(groups[i], language);
        if (!vessel) return fail("'groups': element " + std::to_string(i) + ": " + vessel.message());
        observations.groups.push_back(std::move(vessel).value());
    }
    return observations;
}

}  // namespace

ArgumentReader::ArgumentReader(std::string_view command, const nlohmann::ordered_json& arguments,
                               presentation::Language language)
    : command_(command), arguments_(arguments), language_(language) {}

// This overwrites any earlier failure, but every caller reaches it only after required() or
// optional() found none already set.
void ArgumentReader::fail_key(std::string_view key, std::string_view reason) {
    failure_ = std::string(command_) + ": argument '" + std::string(key) + "': " + std::string(reason);
}

// An absent key and a null value both read as not given, but arguments that are not an object are
// a failure even for an optional key.
const nlohmann::ordered_json* ArgumentReader::optional(std::string_view key) {
    if (failure_) return nullptr;
    if (!arguments_.is_object()) {
        fail_key(key, presentation::text("arguments.not_object", {{"received", received(arguments_, language_)}},
                                         language_));
        return nullptr;
    }
    const auto member = arguments_.find(key);
    if (member == arguments_.end() || member->is_null()) return nullptr;
    return &*member;
}

// Unlike optional(), a null value counts as present here and is passed on to the type check, which
// then reports "received: null".
const nlohmann::ordered_json* ArgumentReader::required(std::string_view key) {
    if (failure_) return nullptr;
    if (!arguments_.is_object()) {
        fail_key(key, presentation::text("arguments.not_object", {{"received", received(arguments_, language_)}},
                                         language_));
        return nullptr;
    }
    const auto member = arguments_.find(key);
    if (member == arguments_.end()) {
        fail_key(key, said("arguments.missing_key", language_));
        return nullptr;
    }
    return &*member;
}

// Checks presence without ever setting a failure, so callers can choose which reader to use before
// reading.
bool ArgumentReader::present(std::string_view key) const {
    if (!arguments_.is_object()) return false;
    const auto member = arguments_.find(key);
    return member != arguments_.end() && !member->is_null();
}

std::string ArgumentReader::text(std::string_view key) {
    const Json* value = required(key);
    // On failure this answers empty text, so the value means something only while ok() holds.
    if (!value) return {};
    if (!value->is_string()) {
        fail_key(key, expected("arguments.kind.text", *value, language_));
        return {};
    }
    return value->get<std::string>();
}

bool ArgumentReader::yes_no(std::string_view key) {
    const Json* value = required(key);
    if (!value) return false;
    if (!value->is_boolean()) {
        fail_key(key, expected("arguments.kind.yes_no", *value, language_));
        return false;
    }
    return value->get<bool>();
}

double ArgumentReader::number(std::string_view key) {
    const Json* value = required(key);
    // A missing or wrongly typed value reads as 0.0, which a caller must not use without checking
    // ok().
    if (!value) return 0.0;
    if (!value->is_number()) {
        fail_key(key, expected("arguments.kind.number", *value, language_));
        return 0.0;
    }
    return value->get<double>();
}

std::vector<double> ArgumentReader::number_list(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    // Reuses read_array with no prefix, because fail_key already names the key.
    auto list = read_array<double>(*value, "", language_);
    if (!list) {
        fail_key(key, list.message());
        return {};
    }
    return std::move(list).value();
}

std::vector<std::uint64_t> ArgumentReader::count_list(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    auto list = read_array<std::uint64_t>(*value, "", language_);
    if (!list) {
        fail_key(key, list.message());
        return {};
    }
    return std::move(list).value();
}

engine::ExperimentData ArgumentReader::experiment_data(std::string_view key) {
    const Json* value = required(key);
    if (!value) return {};
    // A failed read answers empty data, with the nested reason placed after the key name.
    auto data = read_experiment_data(*value, language_);
    if (!data) {
        fail_key(key, data.message());
        return {};
    }
    return std::move(data).value();
}

// Any JSON type passes, null included; only a missing key fails.
nlohmann::ordered_json ArgumentReader::any_json(std::string_view key) {
    const Json* value = required(key);
    return value ? *value : Json();
}

std::optional<double> ArgumentReader::optional_number(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_number()) {
        fail_key(key, expected("arguments.kind.number_or_null", *value, language_));
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<std::string> ArgumentReader::optional_text(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        fail_key(key, expected("arguments.kind.text_or_null", *value, language_));
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<bool> ArgumentReader::optional_yes_no(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        fail_key(key, expected("arguments.kind.yes_no_or_null", *value, language_));
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::uint64_t> ArgumentReader::optional_count(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!is_count(*value)) {
        fail_key(key, expected("arguments.kind.count_or_null", *value, language_));
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

// Unlike number_list, entries may be null and keep their place as empty optionals, so [1, null, 3]
// reads as three entries with the middle one empty.
std::optional<std::vector<std::optional<double>>> ArgumentReader::optional_number_list(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_array()) {
        fail_key(key, expected("arguments.kind.numbers_or_null", *value, language_));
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
            fail_key(key, "element " + std::to_string(i) + ": " +
                              expected("arguments.kind.number_or_null", element, language_));
            return std::nullopt;
        }
        elements.emplace_back(element.get<double>());
    }
    return elements;
}

// Both 'total' and 'dead' must be counts; after that the group must hold organisms and no more
// dead than exposed, so total 10 with dead 11 fails.
std::optional<engine::ControlGroup> ArgumentReader::optional_control(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    if (!value->is_object()) {
        fail_key(key, expected("arguments.kind.control_or_null", *value, language_));
        return std::nullopt;
    }
    engine::ControlGroup control;
    // Each name is paired with the field it fills, so both keys share one check path, and 'total'
    // is checked first.
    for (const auto& [name, target] : {std::pair{"total", &control.total}, {"dead", &control.dead}}) {
        const auto member = value->find(name);
        if (member == value->end()) {
            fail_key(key, missing_key(name, language_));
            return std::nullopt;
        }
        if (!is_count(*member)) {
            fail_key(key, "'" + std::string(name) + "': " + expected("arguments.kind.count", *member, language_));
            return std::nullopt;
        }
        *target = member->get<std::uint64_t>();
    }
    // A zero total is refused before the dead check, so {total: 0, dead: 0} fails as empty instead
    // of passing.
    if (control.total == 0) {
        fail_key(key, said("arguments.control_empty", language_));
        return std::nullopt;
    }
    if (control.dead > control.total) {
        fail_key(key, said("arguments.control_dead_exceeds_total", language_));
        return std::nullopt;
    }
    return control;
}

std::optional<engine::Observations> ArgumentReader::optional_observations(std::string_view key) {
    const Json* value = optional(key);
    if (!value) return std::nullopt;
    // Shape checks are left to read_observations, whose message already holds any nested position
    // and is placed after the key name.
    auto observations = read_observations(*value, language_);
    if (!observations) {
        fail_key(key, observations.message());
        return std::nullopt;
    }
    return std::move(observations).value();
}

}  // namespace vexamor::bridge
