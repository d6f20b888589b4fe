// The "Spremi" action: recalculates the form's result and appends one entry to the results log.
// The page composes the whole entry; the native log writer appends it unchanged, so an entry is
// handed over only once it is complete and a failure appends nothing.

const LOG_VALUE_COLUMNS = [
  // [header, where the value is read, decimals]
  ['LC50/EC50', (r) => r.lc50, 4],
  ['EC10', (r) => logAdditional(r).ec10, 4],
  ['EC90', (r) => logAdditional(r).ec90, 4],
  ['LOEC', (r) => logAdditional(r).loec, 4],
  ['NOEC', (r) => logAdditional(r).noec, 4],
  ['MATC', (r) => logAdditional(r).matc, 4],
  ['Slope', (r) => r.slope, 4],
  ['Intercept', (r) => r.intercept, 4],
  ['R-squared', (r) => r.r_squared, 4],
  ['BMC10', (r) => logBlock(r, 'benchmark_doses').bmc10, 4],
  ['BMCL10', (r) => logBlock(r, 'benchmark_doses').bmcl10, 4],
  ['BMCU10', (r) => logBlock(r, 'benchmark_doses').bmcu10, 4],
  ['BMC20', (r) => logBlock(r, 'benchmark_doses').bmc20, 4],
  ['BMCL20', (r) => logBlock(r, 'benchmark_doses').bmcl20, 4],
  ['BMCU20', (r) => logBlock(r, 'benchmark_doses').bmcu20, 4],
  ['POD', (r) => logBlock(r, 'risk_assessment').pod, 4],
  ['PNEC Aquatic', (r) => logBlock(r, 'risk_assessment').pnec_aquatic, 6],
  ['PNEC Terrestrial', (r) => logBlock(r, 'risk_assessment').pnec_terrestrial, 6],
  ['PNEC Sediment', (r) => logBlock(r, 'risk_assessment').pnec_sediment, 4],
];

const LOG_TEXT_HEADERS = ['Timestamp', 'Test Substance', 'Organism', 'Test Date', 'Test Duration (hours)',
  'Method', 'Concentration Unit', 'Effect Unit'];

function logAdditional(result) {
  return (result && result.additional_values) || {};
}

function logBlock(result, key) {
  return logAdditional(result)[key] || {};
}

// A value the analysis could not compute (null, non-finite) reads "N/A", and so does 0: no column
// holds a meaningful zero, and a degenerate fit yields an LC50 or EC of exactly 0.
function logNumber(value, decimals) {
  if (typeof value !== 'number' || !Number.isFinite(value) || value === 0) return 'N/A';
  return formatFixed(value, decimals);
}

// Text fields stay as typed; one holding a separator, a quote or a line break is quoted with
// inner quotes doubled, so it cannot add fields or lines to the log.
function logTextField(text) {
  const value = String(text);
  return /[",\r\n]/.test(value) ? '"' + value.replace(/"/g, '""') + '"' : value;
}

// YYYY-MM-DD HH:MM:SS in UTC.
function logTimestamp(date) {
  return date.toISOString().slice(0, 19).replace('T', ' ');
}

// Shortest decimal form that reads back to the same number (1, 0.1, 1e-7).
function logRawNumbers(values) {
  return values.map((v) => String(v)).join(',');
}

function logHeaderLine() {
  return LOG_TEXT_HEADERS.concat(LOG_VALUE_COLUMNS.map((column) => column[0])).join(',');
}

// The whole entry: header line (when asked), record line, three raw data lines, empty line.
function buildLogEntry(form, result, data, timestamp, withHeader) {
  const texts = [timestamp, form.testSubstance, form.organism, form.testDate, form.testDuration,
    form.method, form.concentrationUnit, form.effectUnit].map(logTextField);
  const numbers = LOG_VALUE_COLUMNS.map(([, read, decimals]) => logNumber(read(result || {}), decimals));
  const lines = [];
  if (withHeader) lines.push(logHeaderLine());
  lines.push(texts.concat(numbers).join(','));
  lines.push('Concentrations:,' + logRawNumbers(data.concentrations));
  lines.push('Total Organisms:,' + logRawNumbers(data.total_organisms));
  lines.push('Dead Organisms:,' + logRawNumbers(data.dead_organisms));
  return lines.join('\n') + '\n\n';
}

// Shared with the report action.
async function actionSaveForm() {
  try {
    if (typeof saveCurrentUiState === 'function') await saveCurrentUiState();
  } catch (e) {
    console.error('Greška pri spremanju stanja obrasca:', e);
  }
}

// The form's texts as the log and the report use them.
function actionReadForm() {
  return {
    testSubstance: fieldValue('test-substance'),
    method: fieldValue('method'),
    organism: getSelectedOrganism(),
    testDate: fieldValue('test-date'),
    testDuration: getTestDuration(),
  };
}

// The form and its data record, or null (with the message shown) when the substance or the data
// are missing.
function actionReadCheckedForm(noSubstanceMessage, noDataMessage) {
  const form = actionReadForm();
  const data = collectData();
  if (form.testSubstance.trim() === '') {
    displayError(noSubstanceMessage);
    return null;
  }
  if (data.concentrations.length === 0) {
    displayError(noDataMessage);
    return null;
  }
  return { form, data };
}

// Reads the units into the form and recalculates the data by the chosen method; null, with the
// bridge error shown, when the page has no bridge. An analysis answer is always an object.
async function actionRecalculate(form, data) {
  form.concentrationUnit = getSelectedUnit();
  form.effectUnit = getSelectedEffectUnit();
  if (!bridge) {
    bridgeError();
    return null;
  }
  return bridge.invoke(commandForMethod(form.method), { data });
}

async function saveToLog() {
  await actionSaveForm();
  const checked = actionReadCheckedForm('Molimo unesite naziv testirane tvari', 'Nema podataka za spremanje');
  if (!checked) return;
  const { form, data } = checked;
  setButtonLoading('save-btn', true);
  try {
    const result = await actionRecalculate(form, data);
    if (!result) return;
    const timestamp = logTimestamp(new Date());
    const logHasContent = await bridge.invoke('check_log_exists', {}).then((v) => v === true, () => false);
    const entry = buildLogEntry(form, result, data, timestamp, !logHasContent);
    const path = await bridge.invoke('save_log_csv', { csvContent: entry, needsHeader: !logHasContent });
    displaySuccess('Podaci uspješno spremljeni u: ' + path);
  } catch (e) {
    displayError('Greška pri spremanju: ' + messageText(e));
  } finally {
    setButtonLoading('save-btn', false, 'Spremi');
  }
}
