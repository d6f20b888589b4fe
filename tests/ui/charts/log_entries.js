// The "Spremi" button writes log entries through the real log commands. The companion check
// script reads the log file's bytes afterwards; this scenario drives the form and checks what the
// user is told.
const text = (id) => document.getElementById(id).textContent;
const fail = (message) => { throw new Error(message); };

async function save() {
  document.getElementById('error-container').innerHTML = '';
  document.getElementById('success-container').innerHTML = '';
  await ui.click('save-btn');
  await ui.waitFor(() => !document.getElementById('save-btn').disabled
    && (text('error-container') !== '' || text('success-container') !== ''));
  if (document.getElementById('save-btn').innerHTML !== 'Spremi') fail('button label ' + document.getElementById('save-btn').innerHTML);
  return { error: text('error-container'), success: text('success-container') };
}

async function expectError(expected) {
  const outcome = await save();
  if (outcome.error !== 'Greška: ' + expected || outcome.success !== '') fail(JSON.stringify(outcome));
}

async function expectSaved() {
  const outcome = await save();
  const prefix = 'Podaci uspješno spremljeni u: ';
  if (!outcome.success.startsWith(prefix) || outcome.error !== '') fail(JSON.stringify(outcome));
  return outcome.success.slice(prefix.length);
}

// Refused before anything is called.
await ui.set('test-substance', '   ');
await expectError('Molimo unesite naziv testirane tvari');
await ui.set('test-substance', 'KCl');
await ui.set('concentrations', 'abc\n0\n-1');
await expectError('Stupac „Koncentracije”, redak 1: „abc” nije broj.');
await ui.set('concentrations', '0.1\n0.5\n1.0\n5.0\n10.0');

// Entry 1: the default form by least-squares probit; the substance holds a separator, quotes and
// spaces.
await ui.set('method', 'Probit');
await ui.set('test-substance', ' KCl, "čisti" ');
const path = await expectSaved();

// Entry 2: Spearman–Kärber (doses in a geometric series) with a custom effect unit.
await ui.set('test-substance', 'NaCl');
await ui.set('method', 'Spearman–Kärber');
await ui.set('concentrations', '1\n2\n4\n8\n16');
await ui.set('total-organisms', '10\n10\n10\n10\n10');
await ui.set('dead-organisms', '0\n2\n5\n8\n10');
await ui.set('effect-unit', 'custom');
await ui.set('custom-effect-unit', '/cm2');
await expectSaved();

// A form that does not read cleanly (unequal columns) and a rejected calculation append nothing.
await ui.set('method', 'Probit');
await ui.set('dead-organisms', '0\n2\n5\n8');
await expectError('Stupci nemaju jednak broj podataka: Koncentracije 5, Izloženo 5, Uginulo 4.');
await ui.set('concentrations', '1');
await ui.set('total-organisms', '10');
await ui.set('dead-organisms', '5');
await expectError('Greška pri spremanju: Nedovoljno podataka za regresiju.');

// Entry 3: every group at one concentration; what the fit cannot give reads N/A.
await ui.set('concentrations', '2\n2\n2');
await ui.set('total-organisms', '10\n10\n10');
await ui.set('dead-organisms', '1\n5\n9');
await expectSaved();
return path;
