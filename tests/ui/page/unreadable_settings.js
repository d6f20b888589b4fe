// A remembered form that cannot be read (cut off mid-way): the page starts from the default form
// and tells the user why and where the file was kept; the kept file is not the one saves replace.
const fail = (message) => { throw new Error(message); };
const shown = await ui.waitFor(() => document.getElementById('error-container').textContent);
const told = /^Greška: Ne mogu parsirati postavke: .+\. Datoteka je sačuvana kao ".+\/com\.vexamor\.app\/settings\.json\.unreadable-\d{8}-\d{6}"; prikazan je početni obrazac\.$/;
if (!told.test(shown)) fail('shown: ' + shown);
if (document.getElementById('test-substance').value !== '') fail('the form is not the default one');
return 'told';
