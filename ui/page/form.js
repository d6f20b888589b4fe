// The form's four lists with a free-text companion, and the values the actions read from them.

const CUSTOM_CHOICE = "custom";

// Each list with a "custom" choice and the text field that stands in for it.
const COMPANIONS = {
    "unit": "custom-unit",
    "test-duration-select": "test-duration-custom",
    "organism": "organism-custom",
    "effect-unit": "custom-effect-unit",
};

export function fieldValue(id) {
    const field = document.getElementById(id);
    return field ? field.value : "";
}

// A list's value, or its companion's text when "custom" is chosen; `emptyCustom` stands in for
// an empty companion text.
function listOrCompanion(listId, emptyCustom) {
    const value = fieldValue(listId);
    if (value !== CUSTOM_CHOICE) return value;
    const typed = fieldValue(COMPANIONS[listId]);
    return typed === "" ? emptyCustom : typed;
}

export function getSelectedUnit() {
    return listOrCompanion("unit", CUSTOM_CHOICE);
}

export function getSelectedEffectUnit() {
    return listOrCompanion("effect-unit", CUSTOM_CHOICE);
}

export function getSelectedOrganism() {
    return listOrCompanion("organism", "");
}

export function getTestDuration() {
    return listOrCompanion("test-duration-select", "");
}

function setCompanionShown(companion, shown) {
    companion.style.display = shown ? "block" : "none";
}

// Shows and focuses the companion for "custom"; otherwise hides it and forgets its text.
export function applyCompanionRule(listId) {
    const list = document.getElementById(listId);
    const companion = document.getElementById(COMPANIONS[listId]);
    if (!list || !companion) return;
    if (list.value === CUSTOM_CHOICE) {
        setCompanionShown(companion, true);
        companion.focus();
        return;
    }
    setCompanionShown(companion, false);
    companion.value = "";
}

// After a restore the organism text stays as stored and the focus stays where it is.
export function showOrganismCompanionQuietly() {
    const companion = document.getElementById(COMPANIONS["organism"]);
    if (companion) setCompanionShown(companion, fieldValue("organism") === CUSTOM_CHOICE);
}

// A change of a list by the user applies its companion rule.
export function attachCompanionRules() {
    for (const listId of Object.keys(COMPANIONS)) {
        const list = document.getElementById(listId);
        if (list) list.addEventListener("change", () => applyCompanionRule(listId));
    }
}

// The form's texts the screen, the log and the report print beside the numbers.
export function formTexts() {
    return {
        testSubstance: fieldValue("test-substance"),
        organism: getSelectedOrganism(),
        testDate: fieldValue("test-date"),
        testDuration: getTestDuration(),
        concentrationUnit: getSelectedUnit(),
        effectUnit: getSelectedEffectUnit(),
    };
}
