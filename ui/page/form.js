"use strict";
// The form's four lists with a free-text companion, and the values the actions read from them.

const CUSTOM_CHOICE = "custom";

function fieldValue(id) {
    const field = document.getElementById(id);
    return field ? field.value : "";
}

// A list's value, or its companion's text when "custom" is chosen; `emptyCustom` stands in for
// an empty companion text.
function listOrCompanion(listId, companionId, emptyCustom) {
    const value = fieldValue(listId);
    if (value !== CUSTOM_CHOICE) return value;
    const typed = fieldValue(companionId);
    return typed === "" ? emptyCustom : typed;
}

function getSelectedUnit() {
    return listOrCompanion("unit", "custom-unit", CUSTOM_CHOICE);
}

function getSelectedEffectUnit() {
    return listOrCompanion("effect-unit", "custom-effect-unit", CUSTOM_CHOICE);
}

function getSelectedOrganism() {
    return listOrCompanion("organism", "organism-custom", "");
}

function getTestDuration() {
    return listOrCompanion("test-duration-select", "test-duration-custom", "");
}

function setCompanionShown(companion, shown) {
    companion.style.display = shown ? "block" : "none";
}

// Shows and focuses the companion for "custom"; otherwise hides it and forgets its text.
function applyCompanionRule(listId, companionId) {
    const list = document.getElementById(listId);
    const companion = document.getElementById(companionId);
    if (!list || !companion) return;
    if (list.value === CUSTOM_CHOICE) {
        setCompanionShown(companion, true);
        companion.focus();
        return;
    }
    setCompanionShown(companion, false);
    companion.value = "";
}

function handleUnitChange() {
    applyCompanionRule("unit", "custom-unit");
}

function handleTestDurationChange() {
    applyCompanionRule("test-duration-select", "test-duration-custom");
}

function handleEffectUnitChange() {
    applyCompanionRule("effect-unit", "custom-effect-unit");
}

function handleOrganismChange() {
    applyCompanionRule("organism", "organism-custom");
}

// After a restore the organism text stays as stored and the focus stays where it is.
function showOrganismCompanionQuietly() {
    const companion = document.getElementById("organism-custom");
    if (companion) setCompanionShown(companion, fieldValue("organism") === CUSTOM_CHOICE);
}
