// The "Spremi" action: appends the form's result (the one on the screen when the form is unchanged)
// to the results log, one entry per observation time for the vessel grid. The native side builds
// the entry from the record, in the words the screen shows and in the layout of the log it goes
// to, and appends it whole; a failure appends nothing.

import { readCheckedForm, recalculate } from "./actions.js";
import { escapeHtml } from "./format.js";
import { displayError, displaySuccess, messageText, setButtonLoading } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { recordedAnalysis } from "./results.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";



export async function saveToLog() {
    await saveCurrentUiState();
    const checked = readCheckedForm(t("log.no_substance"), t("log.no_data"));
    if (!checked) return;
    const { form, args } = checked;
    setButtonLoading("save-btn", true);
    try {
        const result = await recalculate(form, args);
        if (!result) return;
        const command = methodFor(form.method).command;
        const saved = await nativeBridge().invoke("save_log_csv", recordedAnalysis(form, command, result, args));
        const notes = Array.isArray(saved.notes) ? saved.notes : [];
        const message = [t("log.saved", { path: saved.path })].concat(notes).join(" ");
        displaySuccess(message);
    } catch (e) {
        displayError(t("log.failed", { message: messageText(e) }));
    } finally {
        setButtonLoading("save-btn", false, escapeHtml(t("page.button.save")));
    }
}
