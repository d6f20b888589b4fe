#pragma once
// The result sections of one record, in the order a person reads them.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vexamor/presentation/presentation.hpp"

namespace vexamor::presentation::sections {

// What every section reads: the record, the method's kind and the unit values are shown in.
struct RecordView {
    const nlohmann::ordered_json& record;
    std::string method;  // as named by the command
    std::string unit;
    bool regression = true;  // a fitted line (slope, intercept, R²); false: Spearman–Kärber
    Language language = Language::croatian;
    std::string endpoint;  // Form::endpoint
};

// "Osnovni rezultati" first, "Statistički parametri" last; a section with nothing to say for the
// record is left out.
std::vector<Section> result_sections(const RecordView& view);

}  // namespace vexamor::presentation::sections
