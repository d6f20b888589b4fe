// The "Spremi" action: appends the form's result (the one on the screen when the form is unchanged)
// to the results log, one entry per observation time for the vessel grid. The native side builds
// the entry from the record, in the words the screen shows and in the layout of the log it goes
// to, and appends it whole; a failure appends nothing.

import { readCheckedForm, recalculate } from "./actions.js";
import { methodFor } from "./methods.js";
import { displayError, displaySuccess, messageText, setButtonLoading } from "./messages.js";
import { nativeBridge } from "./native.js";
import { recordedAnalysis } from "./results.js";
import { saveCurrentUiState } from "./state.js";

// A success that carries notes (an entry cut off earlier and kept aside, another log than the
// earlier entries) stays on the screen long enough to be read.
const NOTES_CLEAR_MS = 20000;

export async function saveToLog() {
    await saveCurrentUiState();
    const checked = readCheckedForm("Molimo unesite naziv testirane tvari", "Nema podataka za spremanje");
    if (!checked) return;
    const { form, args } = checked;
    setButtonLoading("save-btn", true);
    try {
        const result = await recalculate(form, args);
        if (!result) return;
        const command = methodFor(form.method).command;
        const saved = await nativeBridge().invoke("save_log_csv", recordedAnalysis(form, command, result, args));
        const notes = Array.isArray(saved.notes) ? saved.notes : [];
        const message = ["Podaci uspješno spremljeni u: " + saved.path].concat(notes).join(" ");
        displaySuccess(message, notes.length > 0 ? NOTES_CLEAR_MS : undefined);
    } catch (e) {
        displayError("Greška pri spremanju: " + messageText(e));
    } finally {
        setButtonLoading("save-btn", false, "Spremi");
    }
}
