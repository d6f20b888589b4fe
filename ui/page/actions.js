// What the log and the report actions share: reading and checking the form, and the result they
// record: the one on the screen while the form still asks for the same analysis, else a new one,
// shown before it is recorded.

import { analysisArguments } from "./data.js";
import { fieldValue, getSelectedEffectUnit, getSelectedOrganism, getSelectedUnit, getTestDuration } from "./form.js";
import { displayBridgeMissing, displayError } from "./messages.js";
import { methodFor } from "./methods.js";
import { analysisRequest, lastAnalysisAnswer, nativeBridge } from "./native.js";
import { observedArguments, vesselEntryChosen } from "./observed_form.js";
import { displayResult } from "./results.js";
import { displayObserved } from "./times.js";

// The form's texts as the log and the report use them.
function readForm() {
    return {
        testSubstance: fieldValue("test-substance"),
        method: fieldValue("method"),
        organism: getSelectedOrganism(),
        testDate: fieldValue("test-date"),
        testDuration: getTestDuration(),
    };
}

// The form, its data record and the analysis arguments (the calculate action sends the same), or
// null (with the message shown) when the substance or the data are missing or do not read cleanly.
// With the vessel grid chosen the arguments are its observations (and there is no data record).
export function readCheckedForm(noSubstanceMessage, noDataMessage) {
    const form = readForm();
    if (form.testSubstance.trim() === "") {
        displayError(noSubstanceMessage);
        return null;
    }
    if (vesselEntryChosen()) {
        const observed = observedArguments();
        if (observed.problem) {
            displayError(observed.problem);
            return null;
        }
        return { form, data: null, args: observed.args };
    }
    const { args, problem } = analysisArguments();
    if (problem) {
        displayError(problem);
        return null;
    }
    if (args.data.concentrations.length === 0) {
        displayError(noDataMessage);
        return null;
    }
    return { form, data: args.data, args };
}

// Whether a result is on the screen.
export function resultsShown() {
    const container = document.getElementById("results-container");
    return !!container && getComputedStyle(container).display !== "none";
}

// Reads the units into the form and answers the result to record; null, with the bridge error
// shown, when the page has no bridge. When the method and the data are exactly those of the result
// on the screen, that result is answered as it is: a second run would draw new bootstrap limits.
// Otherwise the analysis runs again and its result is shown first. An analysis answer is always an
// object.
export async function recalculate(form, args) {
    form.concentrationUnit = getSelectedUnit();
    form.effectUnit = getSelectedEffectUnit();
    const bridge = nativeBridge();
    if (!bridge) {
        displayBridgeMissing();
        return null;
    }
    const method = methodFor(form.method);
    const shown = lastAnalysisAnswer();
    if (shown && resultsShown() && shown.request === analysisRequest(method.command, args)) return shown.answer;
    const result = await bridge.invoke(method.command, args);
    if (args.observations) await displayObserved(method, result, args);
    else await displayResult(method, result, args);
    return result;
}
