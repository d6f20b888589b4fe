// An existing log in the older 27-column layout gets an entry in that layout; a text cell that a
// spreadsheet would run as a formula is written as text (the native log row's rule).
const fail = (message) => { throw new Error(message); };
const text = (id) => document.getElementById(id).textContent;
await ui.set('test-substance', '=HYPERLINK("x")');
await ui.click('save-btn');
await ui.waitFor(() => !document.getElementById('save-btn').disabled
  && (text('error-container') !== '' || text('success-container') !== ''));
if (text('error-container') !== '') fail(text('error-container'));
return text('success-container');
