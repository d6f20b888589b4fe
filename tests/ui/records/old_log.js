// An existing log in the older 27-column layout gets an entry in that layout; text cells that a
// spreadsheet would run as formulas are written as text, numbers stay numbers.
const { textField } = await ui.module('page/log.js');
const fail = (message) => { throw new Error(message); };
const cases = [
  ['=SUM(A1:A2)', '"\'=SUM(A1:A2)"'], ['+cmd', '"\'+cmd"'], ['-x', '"\'-x"'], ['@A1', '"\'@A1"'],
  ['=1,2', '"\'=1,2"'], ['-1.23', '-1.23'], ['+5', '+5'], ['KCl', 'KCl'], ['a=b', 'a=b'],
];
for (const [text, written] of cases) {
  if (textField(text) !== written) fail('textField(' + text + ') = ' + textField(text));
}
const text = (id) => document.getElementById(id).textContent;
await ui.set('test-substance', '=HYPERLINK("x")');
await ui.click('save-btn');
await ui.waitFor(() => !document.getElementById('save-btn').disabled
  && (text('error-container') !== '' || text('success-container') !== ''));
if (text('error-container') !== '') fail(text('error-container'));
return text('success-container');
