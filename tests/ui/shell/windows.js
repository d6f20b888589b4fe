// F1, the Help entry and the page's open_help_window all lead to one Help window, and a request
// while it is open brings it to the front; About… opens the About window from the main and from
// the Help window's own menu, and the About window has no menu.
const labels = async () => (await ui.windows()).map((w) => w.label);
const active = async () => (await ui.windows()).filter((w) => w.active).map((w) => w.label);

await ui.key('F1', 'main');
await ui.waitFor(async () => (await labels()).includes('helpwin'));

await ui.menu('about', 'helpwin');
await ui.waitFor(async () => (await active()).includes('about'));
await ui.menu('help', 'main');
const focusedByMenu = await ui.waitFor(async () => (await active()).includes('helpwin'));

await ui.menu('about', 'main');
await ui.waitFor(async () => (await active()).includes('about'));
await window.vexamor.invoke('open_help_window', {});
const focusedByPage = await ui.waitFor(async () => (await active()).includes('helpwin'));

await ui.closeWindow('about');
await ui.menu('about', 'main');
await ui.waitFor(() => ui.eval('about', 'return document.readyState === "complete";'));
let aboutMenu;
try {
    await ui.menu('about', 'about');
} catch (error) {
    aboutMenu = error.message;
}

const windows = await ui.windows();
return {
    focusedByMenu,
    focusedByPage,
    aboutMenu,
    windows: windows.map((w) => [w.label, w.title, w.width, w.height, w.resizable, w.menuBar])
};
