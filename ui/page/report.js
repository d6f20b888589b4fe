// The "Ispiši PDF" action: takes the form's result (the one on the screen when the form is
// unchanged) and asks the native side to write the report from it. The report is laid out from the
// analysis record itself, with the request that produced it, so the native side can attach both and
// `vexamor-cli verify` can run the analysis again; the chart is drawn there as vectors.

import { readCheckedForm, recalculate, resultsShown } from "./actions.js";
import { fieldValue } from "./form.js";
import { escapeHtml } from "./format.js";
import { displayError, displayReportWritten, messageText, setButtonLoading } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";
import { saveCurrentUiState } from "./state.js";
import { t } from "./texts.js";


const CUSTOM_CHOICE = "custom";

// What the user saw chosen: a listed choice by its shown text ("µg/L", not its stored value),
// a custom one as typed.
function shownChoice(listId, typedValue) {
    const list = document.getElementById(listId);
    if (!list || list.value === CUSTOM_CHOICE || list.selectedIndex < 0) return typedValue;
    return list.options[list.selectedIndex].textContent;
}

// The form as the report prints it: the test's description and the study's identification.
function reportForm(form) {
    return {
        testSubstance: form.testSubstance,
        organism: form.organism,
        testDate: form.testDate,
        testDuration: form.testDuration,
        method: form.method,
        concentrationUnit: shownChoice("unit", form.concentrationUnit),
        effectUnit: shownChoice("effect-unit", form.effectUnit),
        studyId: fieldValue("study-id"),
        laboratory: fieldValue("laboratory"),
        analyst: fieldValue("analyst"),
    };
}

// An answer per observation time has no single LC50; its records say for themselves.
function hasNoEstimate(result) {
    return !Array.isArray(result.times) && !Number.isFinite(result.lc50);
}

export async function generatePDF() {
    await saveCurrentUiState();
    if (!resultsShown()) {
        displayError(t("report.calculate_first"));
        return;
    }
    const checked = readCheckedForm(t("report.no_substance"), t("report.no_data"));
    if (!checked) return;
    const { form, args } = checked;
    setButtonLoading("print-btn", true);
    try {
        const result = await recalculate(form, args);
        if (!result) return;
        // A fit that could not place LC50 (every group at one concentration, for instance) is
        // told in words instead of as a report without its headline value.
        if (hasNoEstimate(result)) {
            displayError(t("report.failed", { message: t("report.no_estimate") }));
            return;
        }
        const path = await nativeBridge().invoke("generate_pdf", {
            form: reportForm(form),
            command: methodFor(form.method).command,
            args,
            result,
        });
        displayReportWritten(t("report.written", { path }));
    } catch (e) {
        displayError(t("report.failed", { message: messageText(e) }));
    } finally {
        setButtonLoading("print-btn", false, escapeHtml(t("page.button.report")));
    }
}
