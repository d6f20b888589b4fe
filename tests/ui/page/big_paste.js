// A test far larger than any real one. A paste of more than 10000 lines is refused as it is pasted;
// more than 10000 groups is refused with a message before any command is sent, and by the native
// side too; 10000 groups are analysed while the page stays live (the shell answers another request
// while the analysis runs, and the button shows it is busy), and the data table draws a bounded
// number of rows. File commands keep the order they were made in.
const { replaceNativeBridge } = await ui.module('page/native.js');
const fail = (message) => { throw new Error(message); };
const byId = (id) => document.getElementById(id);
const bridge = window.vexamor;

function groups(count) {
  const index = Array.from({ length: count }, (_, i) => i);
  return {
    concentrations: index.map((i) => 0.01 * (i + 1)),
    total_organisms: index.map(() => 20),
    dead_organisms: index.map((i) => Math.min(20, Math.floor((i * 21) / count))),
  };
}
function fill(data) {
  byId('concentrations').value = data.concentrations.join('\n');
  byId('total-organisms').value = data.total_organisms.join('\n');
  byId('dead-organisms').value = data.dead_organisms.join('\n');
}
const clearResults = () => { byId('results-content').innerHTML = ''; byId('error-container').innerHTML = ''; };

// A paste longer than any analysis takes is refused whole, before it lands in the field; one line
// more (a heading) still pastes.
function paste(id, text) {
  const transfer = new DataTransfer();
  transfer.setData('text/plain', text);
  const event = new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
  byId(id).dispatchEvent(event);
  return event.defaultPrevented;
}
const block = (count) => 'Konc.\tX0\tXt\n' + Array.from({ length: count }, (_, i) => (i + 1) + '\t20\t1').join('\n');
byId('concentrations').value = '1\n2';
clearResults();
if (!paste('concentrations', block(10001))) fail('an overlong paste went through');
if (byId('concentrations').value !== '1\n2') fail('the field changed for a refused paste');
const tooLong = 'Greška: Zalijepljeni tekst ima više od 10000 redaka, a analiza prima najviše 10000 koncentracijskih skupina. ' +
  'Ništa nije zalijepljeno.';
if (byId('error-container').textContent !== tooLong) fail('paste message ' + byId('error-container').textContent);
clearResults();
paste('concentrations', block(10000));
if (byId('total-organisms').value.split('\n').length !== 10000) fail('a block of 10000 groups with its heading was not pasted');
if (byId('error-container').textContent !== '') fail('message for a paste that fits');

// One group too many: the page says so and sends nothing but the form.
const calls = [];
replaceNativeBridge({ invoke: (command, args) => { calls.push(command); return bridge.invoke(command, args); } });
fill(groups(10001));
clearResults();
await ui.click('calculate-btn');
await ui.waitFor(() => byId('error-container').textContent !== '');
const refused = 'Greška: Previše koncentracijskih skupina: 10001; analiza prima najviše 10000 skupina.';
if (byId('error-container').textContent !== refused) fail('page message ' + byId('error-container').textContent);
if (JSON.stringify(calls) !== '["save_settings"]') fail('commands sent for a refused form: ' + calls);
replaceNativeBridge(undefined);

// The native side refuses the same data sent directly.
const nativeAnswer = await bridge.invoke('calculate_lc50', { data: groups(10001) }).then(() => 'accepted', (m) => m);
if (nativeAnswer !== 'Previše koncentracijskih skupina: analiza prima najviše 10000 skupina.') {
  fail('native answer ' + nativeAnswer);
}

// The largest test taken: while it is analysed the page is busy but live. Right after the analysis
// is sent, the shell is asked for something else; that answer must come first, to a busy button.
const order = [];
replaceNativeBridge({
  invoke(command, args) {
    const pending = bridge.invoke(command, args);
    if (command.startsWith('calculate_')) {
      const button = byId('calculate-btn');
      pending.then(() => order.push('analysis'), () => order.push('analysis'));
      bridge.appInfo().then(() => order.push(button.disabled && button.querySelector('.spinner') ? 'appInfo, busy' : 'appInfo'));
    }
    return pending;
  },
});
fill(groups(10000));
clearResults();
await ui.click('calculate-btn');
await ui.waitFor(() => order.length === 2);
if (order.join(' | ') !== 'appInfo, busy | analysis') fail('answers in the order ' + order.join(' | '));
replaceNativeBridge(undefined);
await ui.waitFor(() => !byId('calculate-btn').disabled);
if (byId('error-container').textContent !== '') fail('analysis refused: ' + byId('error-container').textContent);
const rows = byId('results-container').querySelectorAll('.data-table tbody tr');
const omitted = byId('results-container').querySelector('.data-table .omitted-row');
if (rows.length > 502) fail(rows.length + ' table rows');
if (!omitted || !omitted.textContent.includes('još 9500 skupina')) fail('no note of the rows left out');

// A save followed at once by a load, neither awaited: the load sees the save.
const saved = bridge.invoke('save_settings', { state: { order: 'saved first' } });
const loaded = bridge.invoke('load_settings', {});
await saved;
const state = await loaded;
if (!state || state.order !== 'saved first') fail('load overtook save: ' + JSON.stringify(state));
return { tableRows: rows.length };
