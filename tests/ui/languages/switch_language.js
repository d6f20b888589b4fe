// Switched in the menu, the page changes language at once and keeps what was typed; the choice
// outlasts the session (switched_language.js checks the next start).
const byId = (id) => document.getElementById(id);
if (document.documentElement.lang !== 'en') throw new Error('started in ' + document.documentElement.lang);
await ui.set('concentrations', '1\n2\n4');
await ui.menu('language_hr');
await ui.waitFor(() => document.documentElement.lang === 'hr');
const label = document.querySelector('label[for="total-organisms"]').textContent;
if (label !== 'Izloženo') throw new Error('exposed column reads ' + label);
if (byId('concentrations').value !== '1\n2\n4') throw new Error('typed data lost: ' + JSON.stringify(byId('concentrations').value));
return 'ok';
