// Second start: the grid, its times, the endpoint and the entry switch as they were saved.
const { gridRows, gridTimes } = await ui.module('page/grid.js');
const byId = (id) => document.getElementById(id);
const shown = {
  mode: byId('data-entry-mode').value, gridShown: !byId('vessel-entry').hidden, endpoint: byId('endpoint').value,
  times: gridTimes(), rows: gridRows(),
  heads: Array.from(byId('observations-grid').tHead.rows[0].cells, (cell) => cell.firstChild ? cell.firstChild.textContent : ''),
};
const expected = {
  mode: 'vessels', gridShown: true, endpoint: 'immobilisation', times: [24, 48, 96],
  rows: [['0', 'A', '5', '0', '0', ''], ['1,5', 'A', '5', '2', '3', '4'], ['3', 'A', '5', '4', '5', ''], ['', '', '', '', '', '']],
  heads: ['Koncentracija', 'Posuda', 'Izloženo', '24 h', '48 h', '96 h', ''],
};
if (JSON.stringify(shown) !== JSON.stringify(expected)) throw new Error('restored ' + JSON.stringify(shown));
return 'restored';
