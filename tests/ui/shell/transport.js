// The page's call operation: member order survives both ways, unknown commands are refused by
// name, the built-ins answer (with the build's name and version), and calls are answered in the
// order they were made.
const state = { z: 1, a: 2, m: { y: 1, b: 2 } };
const saved = await vexamor.invoke('save_settings', { state });
const loaded = await vexamor.invoke('load_settings', {});

const refusals = [];
for (const name of ['save_log', 'Calculate_lc50', 'calculate_lc50 ']) {
    try {
        await vexamor.invoke(name, {});
        refusals.push('resolved');
    } catch (error) {
        refusals.push(error);
    }
}

let close;
try {
    await vexamor.closeWindow();
    close = 'resolved';
} catch (error) {
    close = typeof error === 'string' && error.length > 0 ? 'refused' : 'wrong rejection';
}

const burst = await Promise.all(
    [1, 2, 3, 4, 5].map((n) => vexamor.invoke('save_settings', { state: { n } })));
const last = await vexamor.invoke('load_settings', {});

return {
    saved,
    loaded: JSON.stringify(loaded),
    refusals,
    appInfo: JSON.stringify(await vexamor.appInfo())
        .replace(JSON.stringify(ui.build.version), '"<build version>"'),
    close,
    burst,
    last
};
