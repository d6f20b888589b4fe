// The page's handle on the native commands. The shell injects window.vexamor before the page's
// modules run; a page without it (a plain browser) shows the bridge error for every action that
// needs a command.

let standIn;  // undefined: the shell's own bridge

// The bridge to call, or null when the page has none.
export function nativeBridge() {
    if (standIn !== undefined) return standIn;
    return window.vexamor || null;
}

// Puts another bridge, or null, in place of the shell's until called with undefined. UI scenarios
// use it to record the commands an action sends, or to take the bridge away.
export function replaceNativeBridge(bridge) {
    standIn = bridge;
}
