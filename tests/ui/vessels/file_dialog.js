// "Otvori CSV datoteku…" opens the toolkit's file dialog over the main window; cancelling it
// (Escape) answers nothing to read and leaves the grid and the messages as they were.
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const { gridRows } = await ui.module('page/grid.js');
await ui.set('data-entry-mode', 'vessels');
const before = JSON.stringify(gridRows());
const { replaceNativeBridge } = await ui.module('page/native.js');
let answered = null;
replaceNativeBridge({
  invoke(command, args) {
    const pending = window.vexamor.invoke(command, args);
    if (command === 'open_observations_csv') pending.then((value) => { answered = { value }; }, (error) => { answered = { error }; });
    return pending;
  },
});
try {
  await ui.click('open-csv-btn');
  await ui.sleep(1500);
  await ui.screenshot('vessels-file-dialog.png');
  if (answered !== null) fail('answered before the dialog closed: ' + JSON.stringify(answered));
  await ui.key('Escape');
  await ui.waitFor(() => answered !== null);
} finally {
  replaceNativeBridge(undefined);
}
if (JSON.stringify(answered) !== '{"value":null}') fail('cancel answered ' + JSON.stringify(answered));
if (JSON.stringify(gridRows()) !== before) fail('grid changed');
if (byId('error-container').textContent !== '' || byId('success-container').textContent !== '') fail('a message was shown');
return 'ok';
