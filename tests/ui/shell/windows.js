// F1, the Help entry and the page's open_help_window all lead to one Help window; About… opens the
// About window from the main and from the Help window's own menu.
const labels = async () => (await ui.windows()).map((w) => w.label);

await ui.key('F1', 'main');
await ui.waitFor(async () => (await labels()).includes('helpwin'), 5000);
await ui.menu('help');
await window.vexamor.invoke('open_help_window', {});
const afterHelp = await labels();

await ui.menu('about', 'helpwin');
await ui.waitFor(async () => (await labels()).includes('about'), 5000);
await ui.closeWindow('about');
await ui.menu('about', 'main');
await ui.menu('about', 'main');
await ui.waitFor(() => ui.eval('about', 'return document.readyState === "complete";'), 5000);
let aboutMenu;
try {
    await ui.menu('about', 'about');
} catch (error) {
    aboutMenu = error.message;
}

const windows = await ui.windows();
return {
    afterHelp,
    aboutMenu,
    windows: windows.map((w) => [w.label, w.title, w.width, w.height, w.resizable, w.menuBar])
};
