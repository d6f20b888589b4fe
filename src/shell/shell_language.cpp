#include <string>

#include "menu.hpp"
#include "shell_state.hpp"
#include "vexamor/settings/language_choice.hpp"

namespace vexamor::shell {
namespace {

// The page's own script re-reads its texts when told the language changed.
constexpr const char* kLanguageChangedScript =
    "window.dispatchEvent(new Event('vexamor-language'));";

}  // namespace

// The language entries ask for a state ("hr", "en"); the action keeps the one shown.
void on_language_action(GSimpleAction*, GVariant* value, gpointer state) {
    const auto chosen = presentation::language_named(g_variant_get_string(value, nullptr));
    if (!chosen) {
        return;
    }
    static_cast<Shell::State*>(state)->shell.set_language(*chosen);
}

// A language picked in an earlier session wins over the locale.
void Shell::State::choose_stored_language() {
    if (auto stored = settings::load_language_choice(app_handle.configuration_folder())) {
        if (auto named = presentation::language_named(*stored)) language = *named;
    }
    tick_language(language);
}

// The language entry ticked in every menu follows the action's state.
void Shell::State::tick_language(presentation::Language shown) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application),
                                                 std::string(kLanguageAction).c_str());
    const std::string code(presentation::language_code(shown));
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_string(code.c_str()));
}

// Titles and menus are rebuilt in place; a page of its own per language is loaded anew, the
// others translate themselves, so the form on the main page keeps what the user typed.
void Shell::State::show_language(presentation::Language chosen) {
    const bool english = chosen == presentation::Language::english;
    for (auto& [label, open] : windows) {
        const WindowSpec* spec = find_window_spec(label);
        const std::string title(presentation::text(spec->title_id, chosen));
        gtk_window_set_title(open.window, title.c_str());
        if (open.menu_bar != nullptr) {
            gtk_widget_destroy(open.menu_bar);
            open.menu_bar = build_menu_bar(chosen);
            gtk_box_pack_start(GTK_BOX(open.column), open.menu_bar, FALSE, FALSE, 0);
            gtk_box_reorder_child(GTK_BOX(open.column), open.menu_bar, 0);
            gtk_widget_show_all(open.menu_bar);
        }
        if (page_in(*spec, english) != page_in(*spec, !english)) {
            load_page(label);
            continue;
        }
        webkit_web_view_evaluate_javascript(open.view, kLanguageChangedScript, -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

presentation::Language Shell::language() const { return state_->language; }

void Shell::set_language(presentation::Language language) {
    if (state_->language == language) {
        return;
    }
    state_->language = language;
    state_->tick_language(language);
    const std::string code(presentation::language_code(language));
    auto saved = settings::save_language_choice(state_->app_handle.configuration_folder(), code);
    if (!saved) state_->app_handle.diagnostics() << "language: " << saved.message() << '\n';
    state_->show_language(language);
}

}  // namespace vexamor::shell
