// Blocks pasted into the vessel grid: cells from a spreadsheet fill from the cell pasted into
// (rows added as needed, decimal commas kept), a block wider than the grid is refused whole, and
// a block with its header row replaces the grid with the times it names.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const { check, problems } = ui.checks();
const { gridRows, gridTimes } = await ui.module('page/grid.js');
const cell = (r, c) => byId('observations-grid').tBodies[0].rows[r].querySelectorAll('input.grid-cell')[c];
// Pastes as the clipboard would; answers whether the page took the paste over.
function paste(target, text) {
  const transfer = new DataTransfer();
  transfer.setData('text/plain', text);
  const event = new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
  target.focus();
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

await ui.set('data-entry-mode', 'vessels');
check('a block is taken over', paste(cell(0, 0), '0\tA\t5\t0\t0\r\n0\tB\t5\t0\t1\r\n0,5\tA\t5\t1\t2\r\n0,5\tB\t5\t2\t2\r\n' +
  '1\tA\t5\t3\t4\r\n1\tB\t5\t4\t5\r\n'), true);
await ui.waitFor(() => gridRows().length === 6);
check('six rows from four', gridRows(), [['0', 'A', '5', '0', '0'], ['0', 'B', '5', '0', '1'], ['0,5', 'A', '5', '1', '2'],
  ['0,5', 'B', '5', '2', '2'], ['1', 'A', '5', '3', '4'], ['1', 'B', '5', '4', '5']]);

check('counts only, into the 24 h column', paste(cell(4, 3), '2\t3\n3\t3'), true);
await ui.waitFor(() => gridRows()[4][3] === '2');
check('filled from the cell pasted into', gridRows().slice(4), [['1', 'A', '5', '2', '3'], ['1', 'B', '5', '3', '3']]);

check('too wide a block is refused', paste(cell(0, 2), '5\t0\t0\t7'), true);
await ui.waitFor(() => byId('error-container').textContent !== '');
check('refusal says why', byId('error-container').textContent, 'Greška: Zalijepljeni blok ima 4 stupaca, a od odabrane ' +
  'ćelije do kraja tablice ima mjesta za 3. Dodajte vremena opažanja ili zalijepite blok sa zaglavljem koje imenuje vremena.');
check('nothing written', gridRows()[0], ['0', 'A', '5', '0', '0']);

check('one cell pastes as usual', paste(cell(0, 1), 'lijevo'), false);

// With its header the block replaces the grid, times and all.
check('header block taken over', paste(cell(3, 3), 'koncentracija\tposuda\tizloženo\t24 h\t48 h\t72 h\n' +
  '0\tK1\t10\t0\t0\t1\n2,5\tK1\t10\t1\t4\t6\n'), true);
await ui.waitFor(() => gridTimes().length === 3);
check('times from the header', gridTimes(), [24, 48, 72]);
check('rows from the block', gridRows(), [['0', 'K1', '10', '0', '0', '1'], ['2,5', 'K1', '10', '1', '4', '6']]);

// A header block that does not read leaves the grid as it was and says why, naming the line.
byId('error-container').innerHTML = '';
paste(cell(0, 0), 'koncentracija\tposuda\tizloženo\t24 h\n0\tK1\t10\t0\n1\tK2\tdeset\t0\n');
await ui.waitFor(() => byId('error-container').textContent !== '');
check('native refusal shown', byId('error-container').textContent,
  'Greška: Redak 3, stupac „izloženo”: „deset” nije cijeli broj veći ili jednak 0 (upisuje se samo znamenkama).');
check('grid kept', gridTimes(), [24, 48, 72]);

if (problems.length) fail(problems.join('\n'));
return 'ok';
