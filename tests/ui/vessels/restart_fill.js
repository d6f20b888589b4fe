// First start: the vessel grid filled, a time added, the endpoint chosen; the calculate action
// saves the form. The second start (restart_check.js) must show it all again.
const byId = (id) => document.getElementById(id);
const { setGrid } = await ui.module('page/grid.js');
await ui.set('data-entry-mode', 'vessels');
await ui.set('endpoint', 'immobilisation');
setGrid([24, 48], [['0', 'A', '5', '0', '0'], ['1,5', 'A', '5', '2', '3'], ['3', 'A', '5', '4', '5'], ['', '', '', '', '']]);
await ui.set('new-time', '96');
await ui.click('add-time-btn');
byId('observations-grid').tBodies[0].rows[1].querySelectorAll('input.grid-cell')[5].value = '4';
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent.includes('96 h'));
const stored = await window.vexamor.invoke('load_settings', {});
if (stored['data-entry-mode'] !== 'vessels') throw new Error('stored ' + JSON.stringify(stored));
return 'filled';
