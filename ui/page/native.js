// The page's handle on the native commands. The shell injects window.vexamor before the page's
// modules run; a page without it (a plain browser) shows the bridge error for every action that
// needs a command.

import { METHODS } from "./methods.js";

let standIn;  // undefined: the shell's own bridge
let lastAnalysis = null;  // { request, answer } of the latest analysis command that answered

// The exact request of an analysis: its command and its arguments as JSON text.
export function analysisRequest(command, args) {
    return command + " " + JSON.stringify(args);
}

// The latest analysis answer, whichever action asked for it; null after a refused one, so a result
// that may no longer be on the screen is never taken for the shown one.
export function lastAnalysisAnswer() {
    return lastAnalysis;
}

const ANALYSIS_COMMANDS = new Set(METHODS.map((method) => method.command));

// Every analysis command (a method's) that passes through is remembered with its answer: the
// log and the report use the result on the screen when the form still asks for the same analysis.
function recording(bridge) {
    return {
        invoke(command, args) {
            const pending = bridge.invoke(command, args);
            if (ANALYSIS_COMMANDS.has(command)) {
                const request = analysisRequest(command, args);
                lastAnalysis = null;
                Promise.resolve(pending).then(
                    (answer) => { lastAnalysis = { request, answer }; },
                    () => { lastAnalysis = null; });
            }
            return pending;
        },
    };
}

// The shell's bridge, or the stand-in a scenario put in its place; null when there is none.
function shellBridge() {
    return standIn !== undefined ? standIn : window.vexamor || null;
}

// The bridge to call, or null when the page has none.
export function nativeBridge() {
    const bridge = shellBridge();
    return bridge ? recording(bridge) : null;
}

// Opens the report this page had written last with the desktop's PDF viewer (the shell opens no
// other file); answers false without the shell.
export function openWrittenReport() {
    const bridge = shellBridge();
    if (!bridge || typeof bridge.openReport !== "function") return Promise.resolve(false);
    return bridge.openReport();
}

// Whether the page can offer to open a report it wrote.
export function canOpenReports() {
    const bridge = shellBridge();
    return Boolean(bridge && typeof bridge.openReport === "function");
}

// Puts another bridge, or null, in place of the shell's until called with undefined. UI scenarios
// use it to record the commands an action sends, or to take the bridge away.
export function replaceNativeBridge(bridge) {
    standIn = bridge;
}
