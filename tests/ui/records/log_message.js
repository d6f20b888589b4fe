// Presses "Spremi" with a substance name and answers what the page showed: the success text, or
// the error text; the check script reads the log it left.
const text = (id) => document.getElementById(id).textContent;
await ui.set('test-substance', 'KCl');
await ui.click('save-btn');
await ui.waitFor(() => !document.getElementById('save-btn').disabled
  && (text('error-container') !== '' || text('success-container') !== ''));
return { error: text('error-container'), success: text('success-container') };
