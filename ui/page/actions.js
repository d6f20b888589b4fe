// What the log and the report actions share: reading and checking the form, and recalculating its
// result by the chosen method.

import { collectData } from "./data.js";
import { fieldValue, getSelectedEffectUnit, getSelectedOrganism, getSelectedUnit, getTestDuration } from "./form.js";
import { displayBridgeMissing, displayError } from "./messages.js";
import { methodFor } from "./methods.js";
import { nativeBridge } from "./native.js";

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

// The form and its data record, or null (with the message shown) when the substance or the data
// are missing.
export function readCheckedForm(noSubstanceMessage, noDataMessage) {
    const form = readForm();
    const data = collectData();
    if (form.testSubstance.trim() === "") {
        displayError(noSubstanceMessage);
        return null;
    }
    if (data.concentrations.length === 0) {
        displayError(noDataMessage);
        return null;
    }
    return { form, data };
}

// Reads the units into the form and recalculates the data by the chosen method; null, with the
// bridge error shown, when the page has no bridge. An analysis answer is always an object.
export async function recalculate(form, data) {
    form.concentrationUnit = getSelectedUnit();
    form.effectUnit = getSelectedEffectUnit();
    const bridge = nativeBridge();
    if (!bridge) {
        displayBridgeMissing();
        return null;
    }
    return bridge.invoke(methodFor(form.method).command, { data });
}
