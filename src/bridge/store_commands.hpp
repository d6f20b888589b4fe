#pragma once
// The commands of the files the user keeps: the remembered form (settings) and the results log.

#include "vexamor/bridge/arguments.hpp"
#include "vexamor/bridge/dispatch.hpp"

namespace vexamor::bridge {

Answer save_settings(ArgumentReader& read, AppHandle& app);
Answer load_settings(ArgumentReader& read, AppHandle& app);
Answer check_log_exists(ArgumentReader& read, AppHandle& app);
Answer read_log_header(ArgumentReader& read, AppHandle& app);
// The entry built natively from a recorded analysis, or the CSV text a page composed.
Answer save_log_csv(ArgumentReader& read, AppHandle& app);
Answer read_log_format(ArgumentReader& read, AppHandle& app);
Answer append_log_entry(ArgumentReader& read, AppHandle& app);

}  // namespace vexamor::bridge
