// The application starts with the main window alone, on its own page, with the call operation.
const windows = await ui.windows();
return {
    page: location.href,
    windows: windows.map((w) => [w.label, w.title, w.width, w.height, w.resizable, w.menuBar]),
    invoke: typeof window.vexamor.invoke,
    startupDone: window.vexamorStartupDone
};
