// The next start shows the language picked in the menu, whatever the locale says.
if (document.documentElement.lang !== 'hr') throw new Error('restarted in ' + document.documentElement.lang);
const label = document.querySelector('label[for="dead-organisms"]').textContent;
if (label !== 'Uginulo') throw new Error('dead column reads ' + label);
await ui.menu('help');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin' && w.title === 'Pomoć'));
return 'ok';
