// The About page's Close: the shell refuses to close the calling window, the page falls back to
// window.close(), and that really closes the About window and leaves the main window open.
await ui.menu('about');
await ui.waitFor(() => ui.eval('about',
    "return document.getElementById('ver').textContent === 'Verzija " + ui.build.version + "';"));
await ui.eval('about', "document.getElementById('btn-close').click(); return true;");
await ui.waitFor(async () => !(await ui.windows()).some((w) => w.label === 'about'));
return (await ui.windows()).map((w) => w.label);
